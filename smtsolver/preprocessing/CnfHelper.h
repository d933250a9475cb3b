// What the clause generators ask about asserted formulas: whether a formula
// is already a clause, and how many parent occurrences each subformula has.
#ifndef SMTSOLVER_PREPROCESSING_CNFHELPER_H
#define SMTSOLVER_PREPROCESSING_CNFHELPER_H

#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

class TermManager;

class CnfHelper {
 public:
  using ClauseMap = hsh::HashMap<const Term_*, bool>;
  using CountMap = hsh::HashMap<const Term_*, int>;

  class ClauseChecker {
   public:
    explicit ClauseChecker(TermManager* mgr) : mgr(mgr) {}
    VisitResult visit(const Term_* t, bool preorder);

    bool result = true;
    ClauseMap* answers = nullptr;
    std::vector<bool> polarity;  // set for negative

   private:
    TermManager* mgr;
  };

  class ParentFinder {
   public:
    explicit ParentFinder(TermManager* mgr) : mgr(mgr) {}
    VisitResult visit(const Term_* t, bool preorder);

    CountMap* counts = nullptr;
    int step = 1;

   private:
    TermManager* mgr;
  };

  explicit CnfHelper(TermManager* mgr);

  // Records in answers whether t is a clause: a disjunction of literals read
  // with polarities, whose leaves are atoms or known clauses.
  void check_clause(const Term_* t, ClauseMap& answers);
  // Adds (or subtracts) the parent counts of t's subformulas.
  void find_parents(const Term_* t, CountMap& counts, bool add);

  static bool is_atom(const TermManager* mgr, const Term_* t);

 private:
  TermManager* mgr;
  ClauseChecker checker;
  ParentFinder finder;
};

}  // namespace brox

#endif
