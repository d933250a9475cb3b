// What the graph-level word clausifier hands the graph's two conversions of
// a root's cone into clauses (AigManager::aig2cnf_tseitin and aig2cnf_ls):
// the clause sink, the clausifier's literal table and innermost scope, the
// literal of the converted root, and the one node that must take a given
// literal instead of a fresh one.
#ifndef SMTSOLVER_BV_AIGCLAUSESINK_H
#define SMTSOLVER_BV_AIGCLAUSESINK_H

#include <cstdint>
#include <vector>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/operations/AigManager.h"

namespace brox::bv {

struct AigClauseSink {
  ClauseSink* sink;
  // From nodes (literals without complement mark) to their literals.
  hsh::HashMap<uint64_t, BvLit>* literals;
  // Every node given a literal is recorded here; null when no backtrack
  // point is open.
  std::vector<uint64_t>* scope;
  BvLit result;
  uint64_t proxy_node;
  // Undefined when no node takes a given literal.
  BvLit proxy_lit;

  static uint64_t node_of(uint64_t aig_lit) { return aig_lit & ~uint64_t{1}; }
  bool has_lit(uint64_t node) const { return literals->contains(node); }
  BvLit lit_of(uint64_t aig_lit) const {
    const auto it = literals->find(node_of(aig_lit));
    if (it == literals->end()) return l_undef;
    return AigManager::aig_is_negated(aig_lit) ? -it->second : it->second;
  }
  BvLit give_lit(uint64_t node) {
    const BvLit l = !proxy_lit.is_undef() && node == proxy_node ? proxy_lit : sink->new_atom();
    literals->insert({node, l});
    if (scope != nullptr) scope->push_back(node);
    return l;
  }
};

}  // namespace brox::bv

#endif
