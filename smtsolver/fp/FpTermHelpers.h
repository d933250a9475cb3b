// The term classifiers and the model evaluator every floating-point engine
// shares. Each takes the main term manager and a term of it; none takes
// ownership of anything.
#ifndef SMTSOLVER_FP_FPTERMHELPERS_H
#define SMTSOLVER_FP_FPTERMHELPERS_H

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/IEEEFloat.h"

namespace brox {

class TermManager;
class Term_;

namespace fp {

using FpAssignment = hsh::HashMap<const Term_*, IEEEFloat>;

// Whether the term lies outside what the floating-point engines understand.
bool is_alien(TermManager* mgr, const Term_* t);
// Whether the term is a leaf of floating-point evaluation.
bool is_terminal(TermManager* mgr, const Term_* t);
// Whether the term is one of the four rounding-mode constants.
bool is_concrete_rounding(TermManager* mgr, const Term_* t);
// Whether an atom told to the theory is a floating-point constraint.
bool should_handle(TermManager* mgr, const Term_* t);
// The value of t when every leaf takes its value from the assignment (and a
// symbolic rounding-mode term its constant from roundings, when given), built
// through the manager's simplifier (switched on for the call and restored on
// every exit), or null when some leaf has no value or a rounding-mode term is
// not a constant. Errors of the manager propagate.
const Term_* evaluate_with_model(
    TermManager* mgr, const FpAssignment& assignment, const Term_* t,
    const hsh::HashMap<const Term_*, const Term_*>* roundings = nullptr);

}  // namespace fp
}  // namespace brox

#endif
