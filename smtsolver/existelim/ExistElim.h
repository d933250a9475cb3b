// Quantifier elimination over linear real and integer arithmetic with
// Booleans: the solver's entry points for eliminating existentially
// quantified constants from a quantifier-free formula, globally or under one
// model, and for removing every quantifier of a formula.
//
// Ownership: the caller owns the term manager and the logger and keeps them
// alive for the call; every term handed in or returned belongs to that term
// manager. Nothing outlives a call except the terms the manager now holds
// (the solver instances made during a call share the caller's manager and
// are destroyed before it returns, also when it fails).
//
// Errors come back as brox::Exception (or a subclass: the term manager's and
// the arithmetic mapper's errors pass unchanged) with a fixed text:
//   "unknown algorithm!"             an algorithm other than the two below;
//   "variable X not in model"        exist_elim_model without a value for X;
//   "bad model for formula"          exist_elim_model with a model that does
//                                    not satisfy the formula's definitions;
//   "cannot eliminate X: ..."        a quantified constant X of a sort other
//                                    than Bool, Int and Real, or one that
//                                    occurs under an operator other than the
//                                    Boolean connectives, =, <=, +, a product
//                                    with a numeral and congruences.
// No call is interrupted half-way with a partial answer: a result is always
// exact (or, with max_models, the disjunction found so far, which implies
// the exact one); a call cut short by max_pivots throws instead.
#ifndef SMTSOLVER_EXISTELIM_EXISTELIM_H
#define SMTSOLVER_EXISTELIM_EXISTELIM_H

#include <cstdint>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {
class Logger;
class TermManager;
}  // namespace brox

namespace brox::existelim {

// Values other than these two are refused with "unknown algorithm!". The
// enumeration projects each model's cube by Fourier-Motzkin, which is exact
// over the rationals only: a variable of integer sort to eliminate is always
// eliminated by virtual term substitution.
enum ExistElimAlgorithm : int32_t { FOURIER_MOTZKIN = 0, VIRTUAL_TERM_SUBSTITUTION = 1 };

struct ExistElimOptions {
  ExistElimOptions();
  // Substitute top-level definitions of the variables first; when that
  // removes them all, its output is the result.
  bool toplevel_propagation;
  // Simplify the Boolean structure of the result through an and-inverter
  // graph.
  bool boolean_simplifications;
  // Drop the arithmetic constraints of the result whose truth value does not
  // matter.
  bool remove_redundant_constraints;
  // Project a minimal implicant of each model rather than all its atoms.
  bool allsat_minimize_model;
  // When positive, stop after this many models (the result then implies the
  // exact one); 0 or negative: no limit.
  int32_t max_models;
  // Write kept equalities of a Fourier-Motzkin projection as two <=.
  bool split_equalities;
  // When positive, a Fourier-Motzkin projection of a model whose pivot
  // steps, added to those of the projection before it, exceed this stops
  // the elimination with brox::TerminationTest::terminated (never a partial
  // answer). 0 or negative: no limit. Integer eliminations do not project
  // by Fourier-Motzkin and are never stopped.
  int64_t max_pivots;
};

using Model = hsh::HashMap<const Term_*, const Term_*>;

// A quantifier-free formula over the same manager equivalent to
// "exists vars. formula". The variables are constants (symbols of arity 0);
// formula must be quantifier-free.
const Term_* exist_elim(TermManager* mgr, Logger* logger, const Term_* formula,
                        std::vector<const Term_*> vars, ExistElimAlgorithm algorithm,
                        ExistElimOptions options);

// A quantifier-free formula that holds in model and implies
// "exists vars. formula" (model-based projection). The model gives every
// variable, and every other constant of the formula, its value as a
// numeral or TRUE/FALSE.
const Term_* exist_elim_model(TermManager* mgr, Logger* logger, const Term_* formula,
                              const std::vector<const Term_*>& vars, const Model& model);

// The formula with every quantifier removed, innermost first: a universal
// quantifier as the negation of the existential one of the negated body.
// Bound variables become fresh constants that the elimination removes.
const Term_* eliminate_quantifiers(TermManager* mgr, Logger* logger, const Term_* formula,
                                   ExistElimAlgorithm algorithm, ExistElimOptions options);

}  // namespace brox::existelim

#endif
