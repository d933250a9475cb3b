// For one check of the interval search: the constraints that mention each
// term, so that a new bound on a term propagates exactly those. The
// constraints are the engine's; this only lists them.
#ifndef SMTSOLVER_FP_ACDCL_FPINTERVALCONSTRAINTDEPMANAGER_H
#define SMTSOLVER_FP_ACDCL_FPINTERVALCONSTRAINTDEPMANAGER_H

#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/fp/acdcl/FpBoundsTrail.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

class Term_;
class TermManager;

namespace fp {

class FpConstraint;
class FpIntervalDomain;

class FpIntervalConstraintDepManager {
 public:
  using ConstraintList = std::vector<const FpConstraint*>;

  FpIntervalConstraintDepManager(TermManager* tm, FpIntervalDomain* domain)
      : tm(tm), domain(domain) {}

  // Lists c under every term it mentions, once per mention: each bound of a
  // clause, each constant and leaf under a literal's atom.
  void register_constraint(const FpConstraint* c);
  // The constraints of a term; null when none was registered for it.
  const ConstraintList* watch(const Term_* t) const;

  // The constraints of a term with, per entry, what the deduction learnt
  // at its last look (ClauseHint): the engine hands the hint to the
  // deduction, which skips a clause the hint shows unchanged. The hints sit
  // beside the list so that skipping does not touch the clauses.
  struct Watches {
    ConstraintList constraints;
    std::vector<ClauseHint> hints;
  };
  Watches* watches(const Term_* t);

  class DepVisitor {
   public:
    DepVisitor(FpIntervalConstraintDepManager& mgr, const FpConstraint* c) : mgr(mgr), c(c) {}
    VisitResult visit(const Term_* t, bool pre);

   private:
    FpIntervalConstraintDepManager& mgr;
    const FpConstraint* c;
  };

  TermManager* tm;
  FpIntervalDomain* domain;

 private:
  void add(const Term_* t, const FpConstraint* c);

  hsh::HashMap<const Term_*, Watches> watch_;
};

}  // namespace fp
}  // namespace brox

#endif
