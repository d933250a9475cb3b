#include "ic3smt/provers/KInductionProver.h"

#include <iomanip>
#include <utility>

#include "ic3smt/core/IC3SatSolver.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/TraceValues.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/System.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

KInductionProver::KInductionProver(Logger* logger, ModelManager* model, OptionsManager* options)
    : logger(logger), model(model), options(options), tm(model->get_term_manager()) {}

KInductionProver::~KInductionProver() {
  clear();
}

void KInductionProver::clear() {
  solver.reset();
  unroller.reset();
  trans = nullptr;
  bad_prop = nullptr;
  prop_index = -1;
  assumptions.clear();
  epoch_labels.clear();
  num_simple_path_constraints = 0;
  solve_init_time = 0;
  solve_step_time = 0;
  prove_time = 0;
  run_start = get_cpu_time_sec();
}

const Term_* KInductionProver::term_of(TheoryLit l) const {
  return lit_term(tm, l);
}

void KInductionProver::initialize(int prop_idx) {
  clear();
  const Property& p = model->properties().at(prop_idx);
  prop_index = prop_idx;
  bad_prop = p.formula;
  if (p.property_kind == Property::LIVENESS) {
    throw Exception("K-induction engine supports only INVAR properties");
  }
  k = 0;
  // The implicit predicate abstraction of the transition relation is not in
  // this build: refused rather than silently checked on the concrete system.
  const bool abstraction = options->kind.use_abstraction && !model->is_all_bool();
  if (abstraction) {
    throw Prover::error("prover not available: k-induction with implicit abstraction", -1);
  }
  solver.reset(IC3SolverFactory::get(options)->new_satsolver(model, options, false, true));
  unroller = std::make_unique<Unroller>(model);
  trans = model->trans();
  init_label = solver->new_var();
  solver->add_formula(unroller->at_time(model->init(), 0), init_label);
  new_epoch();
}

// Switches the simple-path constraints of the current epoch off for good.
void KInductionProver::new_epoch() {
  if (!epoch_labels.empty()) solver->add_formula(term_of(~epoch_labels.back()), TheoryLit());
  epoch_labels.clear();
  epoch_labels.push_back(solver->new_var());
}

lbool KInductionProver::step() {
  assumptions.clear();
  assumptions.push_back(epoch_labels.back());
  const TheoryLit b = solver->new_var();
  assumptions.push_back(b);
  solver->add_formula(tm->make_iff(term_of(b), tm->make_not(unroller->at_time(bad_prop, k))),
                      TheoryLit());
  assumptions.push_back(init_label);
  bool sat;
  {
    TimeAccumulator timer(solve_init_time);
    sat = solver->solve(assumptions);
  }
  // Without abstraction a base-case model is a real counterexample.
  if (sat) return l_False;
  assumptions.back() = ~init_label;
  for (;;) {
    {
      TimeAccumulator timer(solve_step_time);
      sat = solver->solve(assumptions);
    }
    if (!sat) return l_True;
    if (!model->is_all_bool()) solver->build_smt_model();
    if (k < 1) break;
    // Every pair is compared in this model before any constraint goes in:
    // an assertion ends the solver's model.
    std::vector<std::pair<int, int>> equal;
    for (int i = 0; i < k; ++i) {
      for (int j = i + 1; j <= k; ++j) {
        if (states_are_equal(i, j)) equal.emplace_back(i, j);
      }
    }
    if (equal.empty()) break;
    for (const auto& [i, j] : equal) add_simple_path_constraint(i, j);
  }
  (*logger)("IC3") << loglevel(3) << k << ": " << std::fixed << std::setprecision(3)
                   << get_cpu_time_sec() - run_start << endlog;
  solver->add_formula(term_of(~b), TheoryLit());
  solver->add_formula(unroller->at_time(trans, k), TheoryLit());
  ++k;
  return l_Undef;
}

bool KInductionProver::states_are_equal(int i, int j) {
  for (const Term_* v : model->statevars()) {
    const Term_* a = solver->get_smt_model_value(unroller->at_time(v, i));
    const Term_* b = solver->get_smt_model_value(unroller->at_time(v, j));
    if (a != nullptr && b != nullptr && a != b) return false;
  }
  return true;
}

void KInductionProver::add_simple_path_constraint(int i, int j) {
  const Term_* c = tm->false_term;
  for (const Term_* x : model->statevars()) {
    c = tm->make_or(
        c, tm->make_not(make_value_equal(tm, unroller->at_time(x, i), unroller->at_time(x, j))));
  }
  solver->add_formula(c, epoch_labels.back());
  ++num_simple_path_constraints;
}

void KInductionProver::add_to_cex(const TermList& terms, Cube& cube, int step) {
  TraceValues(model, solver.get(), unroller.get()).add(terms, cube, step);
}

lbool KInductionProver::prove(int prop_idx) {
  // Started before the initialisation, which zeroes the figure.
  TimeAccumulator timer(prove_time);
  initialize(prop_idx);
  const int bound = options->kind.max_k;
  for (int n = 0; bound <= 0 || n <= bound; ++n) {
    const lbool r = step();
    if (r != l_Undef) return r;
    if (search_bound_callback != nullptr) (*search_bound_callback)(n);
  }
  return l_Undef;
}

int KInductionProver::get_counterexample_trace(CubeList& out) {
  if (solver == nullptr || !solver->build_smt_model()) return -2;
  TraceValues values(model, solver.get(), unroller.get());
  for (int i = 0; i <= k; ++i) {
    Cube& cube = out.emplace_back();
    values.add(model->statevars(), cube, i);
    if (i < k) values.add(model->inputs(), cube, i);
    values.add_applications(cube, i);
  }
  return -1;
}

StatList KInductionProver::get_stats() {
  StatList s;
  s.emplace_back("reached_k", std::to_string(k));
  add_stat(s, "num_simple_path_constraints", num_simple_path_constraints);
  add_stat(s, "solve_init_time", solve_init_time);
  add_stat(s, "solve_step_time", solve_step_time);
  add_stat(s, "prove_time", prove_time);
  return s;
}

}  // namespace brox::ic3
