// The kinds no LTL tableau translates, each with the internal error it
// stops with: CTL operators and bare atoms (the message names the kind),
// and implications, which the negation normal form removes.
#ifndef TESTS_UNIT_KORVU_CORE_BMC_NON_LTL_CASES_H
#define TESTS_UNIT_KORVU_CORE_BMC_NON_LTL_CASES_H

#include <string>
#include <vector>

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"

struct NonLtlCase {
  node_ptr f;
  std::string message;
};

// `p` and `q` are any two formulas of the model.
inline std::vector<NonLtlCase> non_ltl_cases(NodeMgr_ptr nodes, node_ptr p, node_ptr q) {
  const std::string ctl = "Unexpected CTL operator, node type ";
  std::vector<NonLtlCase> cases = {
      {NodeMgr_find_node(nodes, ATOM, nullptr, nullptr), ctl + std::to_string(ATOM)},
      {NodeMgr_find_node(nodes, IMPLIES, p, q), "'Implies' should had been nnf-ed away!"}};
  for (int kind : {EX, AX, EF, AF, EG, AG, EBF, EBG, ABF, ABG}) {
    cases.push_back({NodeMgr_find_node(nodes, kind, p, nullptr), ctl + std::to_string(kind)});
  }
  return cases;
}

#endif
