// One step of a counterexample to induction turned into a predecessor cube
// over current-state variables: from the predecessor cube p, the other
// literals t of the same model (every atom that mentions a next-state
// variable or only inputs) and the successor cube s, the projection of
// p, t and s onto the state variables (the inputs and next-state copies
// eliminated), or at least the part of it around the model's state. It works
// in a solver environment of its own, so the IC3 main solver is never
// disturbed; every call works inside a backtrack point of it. An elimination
// that fails gives the concrete predecessor state; errors of the solver's
// own checks pass through.
#ifndef IC3SMT_IC3_SMTPREIMAGE_H
#define IC3SMT_IC3_SMTPREIMAGE_H

#include <memory>

#include "ic3smt/core/Common.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {
class Environment;
}

namespace brox::ic3 {

class ModelManager;
class OptionsManager;

class SmtPreimage {
 public:
  SmtPreimage(ModelManager* mm, OptionsManager* om);
  ~SmtPreimage();
  SmtPreimage(const SmtPreimage&) = delete;
  SmtPreimage& operator=(const SmtPreimage&) = delete;

  // The output is emptied first. A projection that fails (over its effort
  // bound, interrupted, or refused by the eliminator) gives the concrete
  // predecessor state of the model instead; a step that has no model in
  // the own solver gives p.
  void operator()(const Cube& p, const Cube& t, const Cube& s, Cube& out);

  // The atoms of the formulas the solver holds (initial states, every
  // constraint of a step, the bad states), when the caller keeps them: on
  // a real system a projection that holds both bounds of a lemma's
  // relation (a line cut by a lemma) is then taken from the literals of p
  // on these atoms alone, unless the successor is such a line and p is
  // none, and one longer than twice the concrete state is taken so too and
  // kept when shorter, before it gives way to that state; with lines, of
  // the bounds on one form that such a projection holds only the tightest
  // stay. With lines false (liveness to safety) neither the first nor the
  // last, and the overlong one is kept only when at most half as long
  // again as the concrete state. Null (the default) projects p whole.
  void set_formula_atoms(const hsh::HashSet<const Term_*>* atoms, bool lines = true) {
    formula_atoms = atoms;
    lemma_lines = lines;
  }

  // The atoms of the constraints on a step that the caller's solver holds
  // beside the model's transition formula (encodings, bounds, parameter
  // regions added during the run). Given the set, only the literals of t
  // that the transition formula needs in the model (step_literals) and
  // those of its atoms that another constraint reads take part in the
  // projection; null (the default) takes t whole.
  void set_kept_atoms(const hsh::HashSet<const Term_*>* atoms) { kept_atoms = atoms; }

  // The literals of t the step of the model needs, into out: every literal
  // whose atom the transition formula does not read or the kept atoms hold,
  // and of the formula's own the atoms of one way the formula holds in the
  // model (p and t value its atoms; the solver may leave some without a
  // value). Every state, input and successor that agree with the model on
  // p and on these literals satisfy the formula. False, out untouched, when
  // those values do not make the formula true.
  bool step_literals(const Cube& p, const Cube& t, Cube& out);

  // Fourier-Motzkin on one model of the step, bounded by the pivot limit.
  void compute_fm(const Cube& p, const Cube& t, const Cube& s, Cube& out);
  // Model-based virtual term substitution; whole is p before its implied
  // bounds were dropped.
  void compute_vts(const Cube& p, const Cube& t, const Cube& s, Cube& out, const Cube& whole);

  // The conjunction of the cube's literals; with split, a negated equality
  // a = b becomes a < b or a > b.
  const Term_* cube2term(const Cube& cube, bool split);
  // A conjunction of literals as a cube; false for anything else.
  bool conj2cube(const Term_* t, Cube& out);
  void get_model_map(hsh::HashMap<const Term_*, const Term_*>& map, bool with_state_vars);
  // The inputs and next-state variables of the negated equalities that
  // mention a state variable (a variable once per occurrence).
  void collect_vars_in_disequalities(const Cube& lits, TermList& out);
  int get_fmelim_pivot_limit() const;

 private:
  void initialize();
  // The model-based projection of f at the model values onto the state
  // variables as a cube, rewritten as compute_vts gives it; false when the
  // projection is no cube over the state variables.
  // Whether the cube holds both bounds a <= b and b <= a of one relation
  // whose atoms are not the formulas' (a lemma's, at equality).
  bool holds_lemma_equality(const Cube& lits) const;
  bool project_vts(const Term_* f, const Cube& p, const Cube& s,
                   const hsh::HashMap<const Term_*, const Term_*>& values, Cube& out);
  // The concrete predecessor state of the environment's model, or pred
  // when the step has no model there (no_model).
  void concrete_state(const Cube& pred, Cube& out);
  // p, t and s come from one model of the caller's solver, so their
  // conjunction should have a model here too; when the check finds none
  // (unsatisfiable, or undecided) there is no model to read the state
  // from, and the predecessor cube itself, which holds the value of every
  // state atom in the caller's model, is the answer.
  void no_model(const Cube& pred, Cube& out);
  // The number of literals concrete_state writes at most: two bounds for a
  // number, one literal for a Boolean.
  size_t point_size();
  bool over_state_vars(const Cube& cube);
  // The new congruences of the result as equalities over the model's values
  // when the successor cube holds a congruence.
  void fix_compounded_congruences(const Cube& p, const Cube& s,
                                  const hsh::HashMap<const Term_*, const Term_*>& values,
                                  Cube& lits);
  // Removes the literals the cube's fixed variables decide.
  void drop_fixed(Cube& lits);
  // Removes the literals that others on the same linear form imply; with
  // keep_loosest the loosest bound of each direction on a form over several
  // integer variables stays too.
  void keep_tightest_bounds(Cube& lits, bool every_form, bool keep_loosest);

  // Each literal's linear form and bound, read once: the predecessor holds
  // a literal for every state atom known, and every call reads them all.
  struct LinearForms;
  std::unique_ptr<LinearForms> forms;
  Configuration config;
  ModelManager* mm;
  OptionsManager* om;
  TermList elim_vars;
  std::unique_ptr<brox::Environment> env;
  bool int_model;
  size_t point_lits = 0;
  const hsh::HashSet<const Term_*>* formula_atoms = nullptr;
  bool lemma_lines = true;
  const hsh::HashSet<const Term_*>* kept_atoms = nullptr;
  // The atoms of the transition formula last read, and that formula.
  const Term_* trans_read = nullptr;
  hsh::HashSet<const Term_*> trans_atoms;
};

}  // namespace brox::ic3

#endif
