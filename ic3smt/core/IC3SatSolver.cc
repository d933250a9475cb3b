#include "ic3smt/core/IC3SatSolver.h"

#include "ic3smt/abstraction/SmtItpAbsRefiner.h"
#include "ic3smt/core/Prover.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

ClauseHandle IC3SatSolver::add_clause(TheoryLit a) {
  return add_clause(Clause{a});
}

ClauseHandle IC3SatSolver::add_clause(TheoryLit a, TheoryLit b) {
  return add_clause(Clause{a, b});
}

ClauseHandle IC3SatSolver::add_clause(TheoryLit a, TheoryLit b, TheoryLit c) {
  return add_clause(Clause{a, b, c});
}

// The environment with what the backend reaches below its public face: the
// recorded assertions and backtrack points are handed to the engine at once,
// so that clauses put straight into the DPLL solver land in the backtrack
// point the caller has opened.
class IC3BroxSolver::Env : public brox::Environment {
 public:
  Env(const Configuration& config, TermManager* tm) : brox::Environment(config, tm, true) {}
  void flush() { do_assert_stack(); }
  PolarityChecker* polarity() const { return polarity_checker; }
  // Appends what gives an atom of a clause put straight into the DPLL
  // solver the meaning it has in the asserted formulas, as an assumed
  // atom's: the definitions of its own if-then-else terms and its
  // equivalence with its normalized form.
  void define_atom(const Term_* atom, TermList& out) { encode_assumption(atom, out); }
  // Definitions go to the engine as they are: normalized again they would
  // read the atom as its normalized form, and (atom iff normal form) would
  // fold to true and define nothing.
  void feed(const Term_* definition) { feed_encoded(definition); }
};

IC3BroxSolver::IC3BroxSolver(ModelManager* model, const Configuration& cfg) : model(model) {
  cfg.copy_to(config);
  env = std::make_unique<Env>(config, model->get_term_manager());
}

IC3BroxSolver::~IC3BroxSolver() = default;

TheoryLit IC3BroxSolver::new_var() {
  TermManager* tm = model->get_term_manager();
  const std::string name = ".!" + std::to_string(next_var_id++);
  return TheoryLit(tm->make_constant(env->declare_function(name, tm->bool_type)));
}

void IC3BroxSolver::add_formula(const Term_* formula, TheoryLit label) {
  TermManager* tm = model->get_term_manager();
  if (initial_env != nullptr && env->num_backtrack_points() == 0 &&
      (label.empty() || label == initial_label)) {
    initial_env->assert_formula(formula);
  }
  if (!label.empty()) {
    const Term_* off = label.negative() ? label.atom() : tm->make_not(label.atom());
    formula = tm->make_or(off, formula);
  }
  if (env->num_backtrack_points() == 0) ++permanent_formulas;
  env->assert_formula(formula);
  env->flush();
}

ClauseHandle IC3BroxSolver::add_clause(const Clause& clause) {
  DpllSolver* dpll = env->get_dpll();
  dpll_lits.clear();
  pending_defs.clear();
  for (TheoryLit l : clause) {
    if (PolarityChecker* p = env->polarity()) p->add_literal(l.atom(), l.negative());
    dpll_lits.push_back(dpll::mk_lit(problem_var(l.atom()), l.negative()));
  }
  flush_defs();
  return dpll->add_clause_inplace(dpll_lits, false, true);
}

// The atom's variable, made a problem variable so that the theories see its
// value; the definitions that tie it to the asserted formulas wait in
// pending_defs. The formulas reach the engine normalized (an if-then-else
// under an extract or a negation lifted out of it), so an atom of a frame
// or a cube may name terms that no asserted formula defines: with only its
// own terms' definitions, fed through the normalization that turns them
// into tautologies, the atom was a free Boolean, and a blocked cube over it
// constrained nothing (IC3 found the same predecessor again and again).
// The environment forgets what it defined at each pop, when the definitions
// made inside the point go; an atom is defined again after a pop.
int32_t IC3BroxSolver::problem_var(const Term_* atom) {
  DpllSolver* dpll = env->get_dpll();
  int32_t var = -1;
  dpll->make_proxy(atom, var);
  env->define_atom(atom, pending_defs);
  dpll->set_problem_var(var, true);
  return var;
}

void IC3BroxSolver::flush_defs() {
  if (!pending_defs.empty()) {
    env->flush();
    for (const Term_* d : pending_defs) env->feed(d);
  }
  pending_defs.clear();
}

namespace {

// An answer the solver could not decide (a non-linear or transcendental
// query) is neither a model nor a proof: read as unsatisfiable it would
// block states that exist, so the check ends unknown instead.
int decided(int answer) {
  if (answer != 0 && answer != 1) throw Prover::error("the SMT solver answered unknown", -4);
  return answer;
}

}  // namespace

bool IC3BroxSolver::solve(const std::vector<TheoryLit>& assumptions) {
  return decided(env->check_with_assumptions(assumptions)) == 1;
}

// The checks against the initial states see only the initial formulas and
// the constraints every state obeys: on the engine's own solver each would
// also decide all variables of the transition relation and the frames, and
// leave its activities and saved phases behind for the next query.
void IC3BroxSolver::track_initial_states(TheoryLit label) {
  Configuration c;
  config.copy_to(c);
  c.model_generation = false;
  initial_env = std::make_unique<Env>(c, model->get_term_manager());
  initial_label = label;
}

bool IC3BroxSolver::solve_initial(const Cube& cube) {
  const int answer = decided(initial_env->check_with_assumptions(cube));
  initial_refuted = answer == 0;
  return answer == 1;
}

bool IC3BroxSolver::get_initial_core(LitSet& out) {
  out.clear();
  if (!initial_refuted) return false;
  for (TheoryLit l : initial_env->get_unsat_assumptions()) out.insert(l);
  return true;
}

lbool IC3BroxSolver::get_model_value(TheoryLit l) {
  DpllSolver* dpll = env->get_dpll();
  const Term_* atom = l.atom();
  const int32_t var = dpll->proxy_var(atom);
  if (var < 0) return l_Undef;
  const lbool v = dpll->get_model_value(var);
  auto signed_value = [&](lbool x) {
    if (x == l_Undef || !l.negative()) return x;
    return x == l_True ? l_False : l_True;
  };
  TermManager* tm = model->get_term_manager();
  if (v == l_Undef || tm->is_constant(atom->get_symbol())) return signed_value(v);
  if (PolarityChecker* p = env->polarity()) {
    // A theory atom whose value cannot matter for the clauses it occurs in:
    // the atom's own value against its polarity, whatever the sign of l.
    const Polarity pol = (*p)(atom);
    if ((pol == POL_NEGATIVE && v == l_True) || (pol == POL_POSITIVE && v == l_False)) {
      return l_Undef;
    }
  }
  return signed_value(v);
}

void IC3BroxSolver::get_unsat_core(LitSet& out) {
  out.clear();
  for (TheoryLit l : env->get_unsat_assumptions()) out.insert(~l);
}

void IC3BroxSolver::reset_heuristics() {
  env->get_dpll()->remove_learnt_clauses();
  env->get_dpll()->reset_var_order();
}

void IC3BroxSolver::begin_temp_clauses() {
  env->push_backtrack_point();
  env->flush();
}

void IC3BroxSolver::end_temp_clauses() {
  env->pop_backtrack_point();
}

void IC3BroxSolver::begin_perm_clauses() {
  if (env->num_backtrack_points() > 0) {
    env->pop_backtrack_point();
    popped = true;
  }
}

void IC3BroxSolver::end_perm_clauses() {
  if (popped) begin_temp_clauses();
  popped = false;
}

ClauseHandle IC3BroxSolver::gc_mark_clause(ClauseHandle h, const Clause*, bool keep) {
  if (h == nullptr || keep) return h;
  clauses_to_remove.insert(static_cast<dpll::Clause*>(h));
  return h;
}

TheoryLit IC3BroxSolver::end_gc_clauses() {
  if (!clauses_to_remove.empty()) {
    env->get_dpll()->remove_clauses(clauses_to_remove);
    clauses_to_remove.clear();
  }
  return TheoryLit();
}

bool IC3BroxSolver::add_preferred_for_branching(TheoryLit l) {
  env->add_preferred_for_branching(l.atom(), l.negative() ? l_False : l_True);
  return true;
}

lbool IC3BroxSolver::solve_approx(const std::vector<TheoryLit>& assumptions, uint32_t) {
  return solve(assumptions) ? l_True : l_False;
}

const Term_* IC3BroxSolver::get_smt_model_value(const Term_* t) {
  return config.model_generation ? env->get_model_value(t) : nullptr;
}

bool IC3BroxSolver::has_var(const Term_* t) {
  return env->get_dpll()->proxy_var(t) != -1;
}

// An atom declared without a clause still takes part in theory checks, so
// that the values models give it are consistent with the other atoms'.
// One made earlier for an assumption alone is left undecided until a clause
// names it (its problem flag does not decide it); no clause follows here,
// so it is made a decision variable for good.
void IC3BroxSolver::ensure_var(const Term_* t) {
  pending_defs.clear();
  env->get_dpll()->set_decision_var(problem_var(t), true);
  flush_defs();
}

// The factories hold no state: one process-wide instance each.
IC3SolverFactory* IC3SolverFactory::get(const std::string& name) {
  static IC3BroxSolverFactory quendle;
  return name == "quendle" ? &quendle : nullptr;
}

IC3SolverFactory* IC3SolverFactory::get(const OptionsManager* opts) {
  return get(opts->ic3core.solver);
}

SmtAbsRefiner* IC3SolverFactory::new_absrefiner(SmtAbstractor* abstractor, OptionsManager* opts) {
  return new SmtItpAbsRefiner(abstractor, opts);
}

std::vector<std::string> IC3SolverFactory::get_names() {
  return {"quendle"};
}

IC3SatSolver* IC3BroxSolverFactory::new_satsolver(ModelManager* model, OptionsManager* opts,
                                                  bool use_ic3_section, bool need_model) {
  QuendleOptions& q =
      opts->quendleopts(use_ic3_section ? OptionsManager::IC3SOLVER : OptionsManager::SOLVER);
  if (need_model) q.config.model_generation = true;
  return new IC3BroxSolver(model, q.config);
}

const IC3SatSolverOptions& IC3BroxSolverFactory::get_solveropts(OptionsManager* opts) {
  return opts->quendleopts(OptionsManager::SOLVER);
}

}  // namespace brox::ic3
