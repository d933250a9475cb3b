// Removes the arithmetic constraints of a formula whose truth value does not
// matter: a solver instance compares the formula with a copy over fresh
// ("primed") constants, in which each atom is tied to its primed twin except
// the one under test; an atom whose tie is not needed for the equivalence is
// redundant. The formula is then rebuilt without the redundant atoms as a
// Craig interpolant over a Boolean abstraction of the atoms, the theory
// lemmas of the comparison carrying their arithmetic relations.
//
// The term manager, logger and simplifier are borrowed; the result and the
// primed constants (named ".NAME_primed") stay in the caller's manager.
#ifndef SMTSOLVER_EXISTELIM_FORMULASIMPLIFIER_H
#define SMTSOLVER_EXISTELIM_FORMULASIMPLIFIER_H

#include "smtsolver/terms/TermBank.h"

namespace brox {
class Logger;
class TermManager;
}  // namespace brox

namespace brox::existelim {

class BoolSimplifier;

class FormulaSimplifier {
 public:
  FormulaSimplifier(TermManager* mgr, Logger* logger, BoolSimplifier* simplifier)
      : mgr(mgr), logger(logger), simplifier(simplifier) {}
  // An equivalent formula over a subset of the formula's atoms.
  const Term_* operator()(const Term_* formula);

 private:
  TermManager* mgr;
  Logger* logger;
  BoolSimplifier* simplifier;
};

}  // namespace brox::existelim

#endif
