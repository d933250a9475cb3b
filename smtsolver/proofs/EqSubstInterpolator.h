// A cheap interpolant of a theory conflict by equality reasoning alone: one
// side's positive equalities are closed under congruence on a private
// engine whose classes are represented by common terms where possible, and
// the side's literals are rewritten by replacing local constants (and term
// if-then-else terms) with those representatives. When every literal
// becomes common, the class equalities and the rewritten literals are
// implied by the side: as A that is the interpolant, as B its negation. A
// null result means no interpolant was found (never the false formula).
#ifndef SMTSOLVER_PROOFS_EQSUBSTINTERPOLATOR_H
#define SMTSOLVER_PROOFS_EQSUBSTINTERPOLATOR_H

#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/euf/Solver.h"

namespace brox {

class Term_;
class TermManager;

namespace itp {

class TheoryAtomClassifier;

// The interpolator's choice of a class root on its private engine: numerals
// first, then common terms, then the root of the larger class; on a tie the
// first root stays. Only the interpolator installs it.
class EqSubstItpRootSelector : public euf::EqRootSelector {
 public:
  EqSubstItpRootSelector(TermManager* m, TheoryAtomClassifier* c)
      : term_manager(m), classifier(c) {}
  void operator()(euf::EqNode*& x, euf::EqNode*& y) override;

 private:
  TermManager* term_manager;
  TheoryAtomClassifier* classifier;
};

class EqSubstInterpolator {
 public:
  // Nothing is owned.
  EqSubstInterpolator(TermManager* term_manager, TheoryAtomClassifier* classifier)
      : term_manager(term_manager), classifier(classifier) {}

  const Term_* get_interpolant(const std::vector<TheoryLit>& a_lits,
                               const std::vector<TheoryLit>& b_lits);
  const Term_* inline_equalities(const std::vector<TheoryLit>& lits);
  bool as_constant(const Term_* t) const;
  bool check_good(const Term_* candidate, const std::vector<TheoryLit>&) const {
    return candidate != nullptr;
  }

 private:
  bool common(const Term_* t) const;

  TermManager* term_manager;
  TheoryAtomClassifier* classifier;
};

}  // namespace itp
}  // namespace brox

#endif
