// Collects, for every subterm of a walk, the bound variables that occur free
// in it; subterms without free variables get no entry.
#ifndef SMTSOLVER_TERMS_FREEVARIABLEVISITORCALLBACK_H
#define SMTSOLVER_TERMS_FREEVARIABLEVISITORCALLBACK_H

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

class TermManager;

class FreeVariableVisitorCallback {
 public:
  using SymbolSet = hsh::HashSet<const Symbol*>;
  using Map = hsh::HashMap<const Term_*, SymbolSet>;

  explicit FreeVariableVisitorCallback(TermManager* manager) : manager(manager) {}

  VisitResult visit(const Term_* t, bool preorder);

  Map free_vars;

 private:
  SymbolSet scratch_set;
  TermManager* manager;
};

}  // namespace brox

#endif
