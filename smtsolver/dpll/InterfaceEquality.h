// The equality atoms exchanged between theory solvers. One unordered pair of
// terms must always give the same atom, and trivial pairs fold to true or
// false, so the sides are normalised while the term is made.
#ifndef SMTSOLVER_DPLL_INTERFACEEQUALITY_H
#define SMTSOLVER_DPLL_INTERFACEEQUALITY_H

#include "smtsolver/terms/TermSimplifier.h"

namespace brox {

class TermManager;

// Installed on the term manager only for the making of one interface
// equality: equalities are ordered (an uninterpreted side before a numeral,
// otherwise the smaller term id first), identical or numeral sides folded;
// every other term is made unchanged.
class InterfaceEqSimplifier : public TermSimplifier {
 public:
  explicit InterfaceEqSimplifier(TermManager* mgr) : manager(mgr) {}
  const Term_* operator()(const Symbol* symbol, const TermList& args) override;

 private:
  TermManager* manager;
};

// a = b as an interface equality; the term manager's simplifier and switch
// are restored afterwards, also when making the term fails.
const Term_* make_interface_equality(TermManager* mgr, const Term_* a, const Term_* b);

}  // namespace brox

#endif
