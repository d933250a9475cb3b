// What the eliminators share: the checks that keep them to linear
// arithmetic with Booleans, the evaluation of formulas under a model, and
// the walks over the constants of a formula.
#ifndef SMTSOLVER_EXISTELIM_SUPPORT_H
#define SMTSOLVER_EXISTELIM_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include "smtsolver/existelim/ExistElim.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {
class Configuration;
class Environment;
class TermManager;
}  // namespace brox

namespace brox::existelim {

using TermSet = hsh::HashSet<const Term_*>;

// A free constant of the formula language (not a numeral, TRUE, FALSE, pi
// or a bound variable).
bool is_free_constant(const TermManager* mgr, const Term_* t);
bool is_arith_sort(const TermManager* mgr, const DataType* sort);

// Every free constant of t, in first-visit order.
std::vector<const Term_*> collect_constants(const TermManager* mgr, const Term_* t);

// The atoms of t that the evaluator cannot compute from the constants'
// values (a comparison of words, say): parameters of an elimination, whose
// truth the model must carry itself.
std::vector<const Term_*> collect_opaque_atoms(const TermManager* mgr, const Term_* t);

// Boolean equalities rewritten as bi-implications, so that every "=" left
// compares arithmetic terms. Throws "cannot eliminate X: ..." for anything
// outside linear arithmetic with Booleans and congruences that mentions one
// of vars (the name is that of the variable the caller quantified).
// An integer floor(p/m · u) over a variable becomes a fresh integer
// variable with its defining bounds conjoined: floor_vars[i] stands for
// floor_terms[i] and is eliminated too.
struct Normalized {
  const Term_* formula;
  std::vector<const Term_*> floor_vars;
  std::vector<const Term_*> floor_terms;
};
Normalized normalize_for_elimination(TermManager* mgr, const Term_* t,
                                     const std::vector<const Term_*>& vars,
                                     const std::vector<std::string>& names);

// Evaluates terms under a model (constant to numeral, TRUE or FALSE). A
// constant without a value is an error.
class Evaluator {
 public:
  Evaluator(const TermManager* mgr, const Model& model) : mgr(mgr), model(model) {}
  bool holds(const Term_* f);
  QNumber value(const Term_* t);

 private:
  const TermManager* mgr;
  const Model& model;
  hsh::HashMap<const Term_*, bool> truths;
  hsh::HashMap<const Term_*, QNumber> values;
};

// A conjunction of atoms and negated atoms (TRUE for none); negative
// literals carry their flag.
struct Literal {
  const Term_* atom;
  bool negated;
};
const Term_* make_conjunction(TermManager* mgr, const std::vector<Literal>& lits);

// The literals of a negation normal form formula that the model makes true
// and that together imply it: every conjunct of a conjunction, the first true
// disjunct of a disjunction (one free of avoid when there is one). A false
// equality becomes the strict inequality that holds.
std::vector<Literal> model_implicant(TermManager* mgr, const Term_* nnf, Evaluator& eval,
                                     const std::vector<const Term_*>& avoid = {});

// t rebuilt bottom-up, each distinct subterm once: replace gives a term's
// image, or null to rebuild it from its children's images (a term whose
// children are unchanged comes back as itself).
const Term_* rebuild(TermManager* mgr, const Term_* t,
                     const std::function<const Term_*(const Term_*)>& replace);

// The literal of a false arithmetic equality a = b: the strict inequality
// that holds in the model.
Literal strict_literal(TermManager* mgr, const Term_* equality, Evaluator& eval);

// t with every congruence a = b (mod m) written as d = m·floor(d/m), d the
// difference a - b: the form the integer solver decides best.
const Term_* congruences_as_floor(TermManager* mgr, const Term_* t);

// The model of every constant of the formula read from a solver instance
// after a satisfiable check, with the truth of the given atoms where the
// solver can tell it (see collect_opaque_atoms).
Model read_model(Environment* env, const std::vector<const Term_*>& constants,
                 const std::vector<const Term_*>& atoms = {});

// The configuration every solver instance of an elimination of formula
// starts from: the defaults with the theories it never needs switched off.
void set_elimination_config(Configuration& config, const TermManager* mgr, const Term_* formula);

}  // namespace brox::existelim

#endif
