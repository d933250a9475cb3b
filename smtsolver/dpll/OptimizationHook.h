// The receiver of the models a search finds while an objective is set on
// it: instead of ending the search, each model is offered to the hook,
// which answers with a clause demanding a better one. The clause enters
// the search as a lemma under the open backtrack points (a pop removes it)
// and the search goes on with everything it learnt, so the bound prunes
// the rest of the search instead of a new check starting from scratch.
#ifndef SMTSOLVER_DPLL_OPTIMIZATIONHOOK_H
#define SMTSOLVER_DPLL_OPTIMIZATIONHOOK_H

#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

class OptimizationHook {
 public:
  OptimizationHook() = default;
  OptimizationHook(const OptimizationHook&) = delete;
  OptimizationHook& operator=(const OptimizationHook&) = delete;
  virtual ~OptimizationHook() = default;

  // Called with the search's model built (Boolean and theory values, as
  // after a satisfiable search). True with the clause that every better
  // model satisfies; false ends the search with this model.
  virtual bool improve(std::vector<TheoryLit>& clause) = 0;

 protected:
  // The clause literal saying formula f (or its negation): the term manager
  // may write a comparison as a negation itself, and a clause holds atoms.
  static TheoryLit literal(TermManager* m, const Term_* f, bool negative = false) {
    while (m->get_tag(f->get_symbol()) == SymbolTag::NOT) {
      f = f->get_child(0);
      negative = !negative;
    }
    return TheoryLit(f, negative);
  }
};

}  // namespace brox

#endif
