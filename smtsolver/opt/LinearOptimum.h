// The exact supremum (or infimum) of a linear objective over assertions that
// are Boolean combinations of linear atoms over free Int and Real constants.
// Stepping from model to model never ends on such an objective when it is
// unbounded or its supremum is strict (maximize x with x < 3 over the reals);
// here the solver answers both questions itself:
//  - Each model lies in a region, the polyhedron cut out by the truth values
//    its atoms take. The objective is unbounded exactly when some region has
//    a recession direction that improves it, a direction that keeps every
//    atom's truth value: one satisfiability check over the assertions and
//    fresh direction constants. Integer regions have the same recession
//    directions as their relaxations, so the answer holds for Int constants
//    too.
//  - Fixing the integer constants at a model's values leaves a slice of its
//    region over the Real constants, whose closure is a closed polyhedron
//    with the same supremum; the linear-programming optimality conditions
//    (multipliers of the tight constraints summing to the objective over
//    the Real constants) characterise its optimum. A check finds a model
//    together with its slice's optimum, and demanding a better optimum
//    ends: per region and set of tight constraints the optimum is an
//    affine function of the integer constants with rational coefficients,
//    so the slice optima of a bounded objective lie on finitely many grids
//    and no chain of better ones goes on without end. The best is the
//    supremum; it is attained when some model reaches it, else it is strict
//    (which needs a Real constant).
// Arithmetic if-then-else terms and applications of uninterpreted functions
// (over Int, Real and Bool) are read as fresh constants: each application
// stands for a constant of its own, with the functional consistency of two
// applications of one function stated as a formula (equal arguments, equal
// values), and each if-then-else for a constant equal to the branch its
// condition picks. That problem is linear and has the same values of the
// objective as the assertions; the fresh constants are tied to the terms
// they stand for under every check, so its models are the assertions'.
#ifndef SMTSOLVER_OPT_LINEAROPTIMUM_H
#define SMTSOLVER_OPT_LINEAROPTIMUM_H

#include <map>
#include <set>
#include <vector>

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/DNumber.h"

namespace brox {

class DataType;
class Symbol;
class Term_;
class TermManager;

namespace opt {

class LaOptSearch;
class OptEnvironment;

class LinearOptimum {
 public:
  enum answer { unknown, infeasible, unbounded, attained, strict };

  // Reads the environment's assertions (not owned; the environment outlives
  // this object). `objective` is an Int or Real term.
  LinearOptimum(OptEnvironment* env, const Term_* objective, bool maximize);

  // The assertions and the objective are linear (over Int and Real
  // constants, mixed or not).
  bool exact() const { return linear; }
  // Whether a constant linked to the objective's through shared atoms is
  // Real: models improving step by step need not reach even an attained
  // optimum then.
  bool over_reals() const { return has_real; }
  // Whether the objective is unbounded in the goal's direction: `unbounded`,
  // `attained` (bounded), `infeasible` or `unknown` (the solver could not
  // tell). Each check runs under a backtrack point of its own.
  answer bounded();
  // The supremum (infimum when minimizing) of a bounded objective, with
  // whether a model reaches it; `value` is set for `attained` and `strict`.
  answer supremum(QNumber& value);
  // The same by one search over the regions instead, for an objective with
  // a Real constant among its linked ones: at each model the simplex
  // computes the optimum of the model's slice (its region with the integer
  // constants held), and the search goes on demanding better than that.
  // Each demand shuts a whole slice out, so the steps jump from slice
  // optimum to slice optimum; they are finitely many for the reason the
  // supremum's are. `unknown` when the solver gives up on a slice.
  // With uninterpreted functions the consistency of their applications is
  // asserted as clauses over inequalities, so that the region of each model
  // keeps it: every point of the region then has a model of the functions.
  answer region_supremum(LaOptSearch* search, QNumber& value);
  // Optimizes the search's objective (the one given above; `exact()` must
  // hold) through the search's own protocol: 1 with the search optimal and
  // its model one that reaches the optimum (within the search's model
  // epsilon of a strict supremum, beyond its infinity bound when
  // unbounded), 0 when the assertions are unsatisfiable, -1 when the solver
  // cannot tell.
  int optimize(LaOptSearch* search);

 private:
  struct IdLess {
    bool operator()(const Term_* a, const Term_* b) const;
  };
  // sum of coefficient * constant, plus a constant.
  struct Form {
    std::map<const Term_*, QNumber, IdLess> coefficients;
    QNumber constant;
  };
  struct Atom {
    const Term_* term;
    Form form;  // the atom says form <= 0 (or form = 0)
    bool equality;
  };

  // An application of an uninterpreted function read as a constant.
  struct Application {
    const Symbol* function;
    std::vector<const Term_*> arguments;  // as read
    const Term_* value;
  };

  // The term as read: if-then-else terms and applications replaced by
  // their constants, which are made when new.
  const Term_* read_as_linear(const Term_* t);
  // Two applications of one function with equal arguments are equal.
  void add_consistency();
  // A backtrack point with the fresh constants' ties asserted under it.
  void push_tied();
  void read_formula(const Term_* t);
  void find_component();
  bool in_component(const Atom& a) const;
  bool read_term(const Term_* t, const QNumber& scale, Form& out);
  bool is_arith(const Term_* t) const;
  // The form's terms with every constant replaced by its image; the
  // constant part is kept or dropped.
  const Term_* build(const Form& f, const std::map<const Term_*, const Term_*, IdLess>& image,
                     bool with_constant) const;
  const Term_* fresh(const char* name) const;
  const Term_* fresh(const char* name, const DataType* sort) const;
  // The value of an Int or Real term in the current model.
  QNumber model_number(const Term_* t);
  // The check of the assertions and `formulas` under a backtrack point of
  // its own; when satisfiable, `read`'s value (when given) into `value`.
  int checked(const std::vector<const Term_*>& formulas, const Term_* read = nullptr,
              QNumber* value = nullptr);

  OptEnvironment* env;
  TermManager* manager;
  bool maximize;
  bool linear = true;
  bool has_real = false;
  Form objective;
  std::vector<Atom> atoms;
  std::map<const Term_*, bool, IdLess> seen;
  std::set<const Term_*, IdLess> component;
  std::map<const Term_*, const Term_*, IdLess> identity;
  std::map<const Term_*, const Term_*, IdLess> as_linear;
  // Each fresh constant equal to the term it stands for.
  std::vector<const Term_*> ties;
  // What the fresh constants stand for, read with the assertions.
  std::vector<const Term_*> definitions;
  std::vector<Application> applications;
  // The consistency of each two applications of one function, asserted
  // with the ties.
  std::vector<const Term_*> consistency;
};

}  // namespace opt
}  // namespace brox

#endif
