// Rebuilds a term bottom-up with the images of its arguments. The map is at
// once the substitution and the memo of every image computed, so a shared
// subterm is rebuilt once and a caller's map carries the images across calls.
#ifndef SMTSOLVER_TERMS_SUBSTITUTIONCALLBACK_H
#define SMTSOLVER_TERMS_SUBSTITUTIONCALLBACK_H

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

class TermManager;

class SubstitutionCallback {
 public:
  using Map = hsh::HashMap<const Term_*, const Term_*>;

  SubstitutionCallback(TermManager* manager, Map* subst) : manager(manager), subst(subst) {}

  VisitResult visit(const Term_* t, bool preorder);

 private:
  TermManager* manager;
  Map* subst;
  TermList args;
};

}  // namespace brox

#endif
