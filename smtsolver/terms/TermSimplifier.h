// What the term manager asks before it creates an application: a simplifier
// either offers another term for it or returns null.
#ifndef SMTSOLVER_TERMS_TERMSIMPLIFIER_H
#define SMTSOLVER_TERMS_TERMSIMPLIFIER_H

#include "smtsolver/terms/TermBank.h"

namespace brox {

class TermSimplifier {
 public:
  virtual ~TermSimplifier() = default;
  // The list may be the manager's scratch list: read it before building terms.
  virtual const Term_* operator()(const Symbol* symbol, const TermList& args) = 0;
};

}  // namespace brox

#endif
