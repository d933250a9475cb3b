// The representative order of the model store's congruence classes: a value
// (numeral, true, false, abstract constant) whenever the class holds one,
// otherwise the simplest term, so that evaluating a term by its class
// representatives ends with small terms. Kept in a header of its own so the
// order can be tested apart from the store.
#ifndef SMTSOLVER_PREPROCESSING_MODELROOTSELECTOR_H
#define SMTSOLVER_PREPROCESSING_MODELROOTSELECTOR_H

#include <cstdint>
#include <vector>

#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class TermManager;

namespace modelimpl {

class ModelRootSelector : public euf::EqRootSelector {
 public:
  // Neither argument is owned.
  ModelRootSelector(TermManager* mgr, euf::Solver* engine) : mgr(mgr), engine(engine) {}
  void operator()(euf::EqNode*& a, euf::EqNode*& b) override;

  // True when p is preferred to q as the representative of a class.
  bool is_smaller(const Term_* p, const Term_* q);
  // Whether p occurs in q modulo the engine's classes; the cell keeps the
  // answer of an earlier call (2: not asked yet).
  bool occurs(const Term_* p, const Term_* q, uint8_t& cell);
  uint64_t weight(const Term_* t);
  // termsimpl::is_value, remembered per term.
  bool is_value(const Term_* t);
  TermManager* get_manager() const { return mgr; }

 private:
  bool interpreted(const Symbol* s) const;
  bool is_numeral_symbol(const Symbol* s) const;

  TermManager* mgr;
  euf::Solver* engine;
  std::vector<const Term_*> stack;
  hsh::HashMap<const Term_*, uint64_t> weights;
  hsh::HashMap<const Term_*, bool> values;
  hsh::HashSet<const Term_*> visited;
};

// The order in which the store processes term lists: non-equalities first,
// then by preference.
struct Model_lt {
  explicit Model_lt(ModelRootSelector* s) : selector(s) {}
  bool operator()(const Term_* a, const Term_* b) const;
  ModelRootSelector* selector;
};

}  // namespace modelimpl
}  // namespace brox

#endif
