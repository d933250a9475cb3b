/*
 * Decides an invariant property by raising k one step at a time over one incremental solver.
 * prove() sets up through initialize() and then repeats step(), which tries the base case, then
 * the induction, and otherwise asserts the facts that the next depth builds on. Labels passed as
 * assumptions choose what counts in a query: the initial states, the violation at step k and the
 * distinctness clauses of the current epoch. Under abstraction, predicate values go from a
 * base-case model to the refiner, and its new predicates return as labelled copies at steps 0 to
 * k.
 */
#include "ic3smt/provers/KInductionProver.h"

#include <iomanip>
#include <utility>

#include "ic3smt/abstraction/SmtAbsRefiner.h"
#include "ic3smt/abstraction/SmtAbstractor.h"
#include "ic3smt/core/IC3SatSolver.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/TraceValues.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/System.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3 {

KInductionProver::KInductionProver(Logger* logger, ModelManager* model, OptionsManager* options)
    : logger(logger), model(model), options(options), tm(model->get_term_manager()) {}

KInductionProver::~KInductionProver() {
  clear();
}

void KInductionProver::clear() {
  // The refiner was built on a raw pointer to the abstractor, so it is destroyed first.
  refiner.reset();
  abstractor.reset();
  solver.reset();
  unroller.reset();
  abstraction = false;
  predicates.clear();
  pred_labels.clear();
  trans = nullptr;
  bad_prop = nullptr;
  prop_index = -1;
  assumptions.clear();
  epoch_labels.clear();
  num_simple_path_constraints = 0;
  num_refinements = 0;
  refinement_time = 0;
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
  // clear() leaves k alone, and add_new_predicates() loops up to it, so the value of an earlier
  // run must go before any predicate is added.
  k = 0;
  abstraction = options->kind.use_abstraction && !model->is_all_bool();
  IC3SolverFactory* factory = IC3SolverFactory::get(options);
  solver.reset(factory->new_satsolver(model, options, abstraction, !abstraction));
  unroller = std::make_unique<Unroller>(model);
  trans = model->trans();
  init_label = solver->new_var();
  solver->add_formula(unroller->at_time(model->init(), 0), init_label);
  if (abstraction) {
    abstractor = std::make_unique<SmtAbstractor>(model, true);
    refiner.reset(factory->new_absrefiner(abstractor.get(), options));
    refiner->abstract_bool_vars = true;
    refiner->initialize(bad_prop);
    trans = abstractor->abstract(trans);
    add_new_predicates(refiner->get_initial_predicates());
  }
  // Without abstraction this opens the first epoch, whose label set_assumptions() needs; with it,
  // add_new_predicates() has already opened one, which is replaced unused.
  new_epoch();
}

// The copy of p at step j gets a literal of its own, equivalent to it, and
// the copies of the next state are tied through p.
void KInductionProver::label_predicate(const Term_* p, int j) {
  const TheoryLit l = solver->new_var();
  const Term_* pj = unroller->at_time(p, j);
  pred_labels[pj] = l;
  solver->add_formula(make_value_equal(tm, pj, term_of(l)), TheoryLit());
}

void KInductionProver::add_new_predicates(const TermList& preds) {
  for (const Term_* p : preds) {
    predicates.push_back(p);
    (*logger)("IC3") << loglevel(5) << "[add_new_predicates:290] new predicate: " << outterm(tm, p)
                     << endlog;
    // The equivalence at step j also speaks of the state after it, so a predicate found at depth k
    // covers the transitions asserted so far and the one step() adds next.
    const Term_* eq = predicate_equivalence(abstractor.get(), p);
    for (int j = 0; j <= k; ++j) {
      label_predicate(p, j);
      solver->add_formula(unroller->at_time(eq, j), TheoryLit());
    }
  }
  // The old distinctness clauses name only the earlier predicates. States that agree on those may
  // differ in a new one, so keeping the clauses would exclude genuine paths.
  new_epoch();
}

bool KInductionProver::refine_abstraction() {
  if (!abstraction) return false;
  ++num_refinements;
  TimeAccumulator timer(refinement_time);
  // One cube per step, k + 1 in all, holding each predicate with its sign in the model; a
  // predicate without a value is left out.
  CubeList trace(static_cast<size_t>(k) + 1);
  for (int i = 0; i <= k; ++i) {
    for (const Term_* p : predicates) {
      const auto it = pred_labels.find(unroller->at_time(p, i));
      if (it == pred_labels.end()) continue;
      const lbool v = solver->get_model_value(it->second);
      if (v != l_Undef) trace[i].emplace_back(p, v == l_False);
    }
  }
  if (!refiner->refine(trace)) return false;
  add_new_predicates(refiner->get_new_predicates());
  return true;
}

void KInductionProver::set_assumptions(TheoryLit b) {
  assumptions.clear();
  // init_label must stay last: step() negates the last entry to drop the initial states.
  assumptions.push_back(epoch_labels.back());
  assumptions.push_back(b);
  assumptions.push_back(init_label);
}

// Switches the simple-path constraints of the current epoch off for good.
void KInductionProver::new_epoch() {
  // The asserted negation satisfies every clause guarded by the old label, so nothing has to be
  // removed from the solver.
  if (!epoch_labels.empty()) solver->add_formula(term_of(~epoch_labels.back()), TheoryLit());
  epoch_labels.clear();
  epoch_labels.push_back(solver->new_var());
}

// k advances only when the answer is l_Undef. After a verdict it still names the violating step or
// the depth of the proof, which the trace and the invariant depth read.
lbool KInductionProver::step() {
  // Despite its name bad_prop is the property itself, so b is true exactly when the property fails
  // at step k.
  const TheoryLit b = solver->new_var();
  // The terms in one order whatever the compiler: the last operand first.
  const Term_* good = tm->make_not(unroller->at_time(bad_prop, k));
  solver->add_formula(tm->make_iff(term_of(b), good), TheoryLit());
  bool sat;
  for (;;) {
    // Rebuilt on every round because a refinement opens a new epoch. Assuming the retired label
    // would make the query unsatisfiable at once and pass for a proved base case.
    set_assumptions(b);
    {
      TimeAccumulator timer(solve_init_time);
      sat = solver->solve(assumptions);
    }
    if (!sat) break;
    if (!refine_abstraction()) return l_False;
  }
  assumptions.back() = ~init_label;
  for (;;) {
    {
      TimeAccumulator timer(solve_step_time);
      sat = solver->solve(assumptions);
    }
    if (!sat) return l_True;
    if (!abstraction && !model->is_all_bool()) solver->build_smt_model();
    if (k < 1) break;
    // Every pair is compared in this model before any constraint goes in:
    // an assertion ends the solver's model.
    std::vector<std::pair<int, int>> equal;
    for (int i = 0; i < k; ++i) {
      for (int j = i + 1; j <= k; ++j) {
        if (states_are_equal(i, j)) equal.emplace_back(i, j);
      }
    }
    // A model whose states all differ shows that induction fails at this k. Otherwise the repeated
    // pairs are excluded and the query runs again.
    if (equal.empty()) break;
    for (const auto& [i, j] : equal) add_simple_path_constraint(i, j);
  }
  (*logger)("IC3") << loglevel(3) << k << ": " << std::fixed << std::setprecision(3)
                   << get_cpu_time_sec() - run_start << endlog;
  // The base case excluded a violation at step k, so deeper queries may assume the property there.
  // After depths 0 and 1 the solver holds the property at steps 0 and 1 and the transitions from
  // both, and the next query asks for a violation at step 2.
  solver->add_formula(term_of(~b), TheoryLit());
  solver->add_formula(unroller->at_time(trans, k), TheoryLit());
  ++k;
  for (const Term_* p : predicates) {
    label_predicate(p, k);
    solver->add_formula(unroller->at_time(predicate_equivalence(abstractor.get(), p), k - 1),
                        TheoryLit());
  }
  return l_Undef;
}

// A missing value never tells two states apart, so states count as equal unless some difference is
// known.
bool KInductionProver::states_are_equal(int i, int j) {
  if (abstraction) {
    for (const Term_* p : predicates) {
      const auto a = pred_labels.find(unroller->at_time(p, i));
      const auto b = pred_labels.find(unroller->at_time(p, j));
      if (a == pred_labels.end() || b == pred_labels.end()) continue;
      const lbool va = solver->get_model_value(a->second);
      const lbool vb = solver->get_model_value(b->second);
      if (va != l_Undef && vb != l_Undef && va != vb) return false;
    }
    return true;
  }
  for (const Term_* v : model->statevars()) {
    const Term_* a = solver->get_smt_model_value(unroller->at_time(v, i));
    const Term_* b = solver->get_smt_model_value(unroller->at_time(v, j));
    // Compares pointers, which relies on equal values being one and the same term.
    if (a != nullptr && b != nullptr && a != b) return false;
  }
  return true;
}

// For steps 0 and 2 and variables x and y the clause reads: x differs between the two steps, or y
// does. It binds only while the current epoch's label is assumed.
void KInductionProver::add_simple_path_constraint(int i, int j) {
  const Term_* c = tm->false_term;
  if (abstraction) {
    // The states must differ as states_are_equal compares them, in some
    // predicate. Told to differ in their concrete variables, two steps of
    // one abstract state could be given new concrete values without end,
    // and over the integers or the reals the check never came back.
    for (const Term_* p : predicates) {
      const auto a = pred_labels.find(unroller->at_time(p, i));
      const auto b = pred_labels.find(unroller->at_time(p, j));
      if (a == pred_labels.end() || b == pred_labels.end()) continue;
      c = tm->make_or(c,
                      tm->make_not(make_value_equal(tm, term_of(a->second), term_of(b->second))));
    }
    solver->add_formula(c, epoch_labels.back());
    ++num_simple_path_constraints;
    return;
  }
  for (const Term_* x : model->statevars()) {
    const Term_* x_j = unroller->at_time(x, j);
    c = tm->make_or(c, tm->make_not(make_value_equal(tm, unroller->at_time(x, i), x_j)));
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
  // A bound of 3 runs depths 0 to 3, four calls; zero or less means no limit.
  for (int n = 0; bound <= 0 || n <= bound; ++n) {
    const lbool r = step();
    if (r != l_Undef) return r;
    if (search_bound_callback != nullptr) (*search_bound_callback)(n);
  }
  return l_Undef;
}

bool KInductionProver::get_final_invariant(CubeList& out) {
  if (bad_prop == nullptr) return false;
  out.push_back({literal_of(tm, bad_prop)});
  return true;
}

int KInductionProver::get_counterexample_trace(CubeList& out) {
  if (abstraction) return refiner->get_counterexample_trace(out);
  // Reads the model of the last query, so it has to be called after l_False and before anything
  // else is asserted.
  if (solver == nullptr || !solver->build_smt_model()) return -2;
  TraceValues values(model, solver.get(), unroller.get());
  for (int i = 0; i <= k; ++i) {
    Cube& cube = out.emplace_back();
    values.add(model->statevars(), cube, i);
    // The last state has no outgoing transition in the query, so inputs are written for steps 0 to
    // k - 1 only.
    if (i < k) values.add(model->inputs(), cube, i);
    values.add_applications(cube, i);
  }
  return -1;
}

StatList KInductionProver::get_stats() {
  StatList s;
  s.emplace_back("reached_k", std::to_string(k));
  add_stat(s, "num_simple_path_constraints", num_simple_path_constraints);
  if (abstraction) {
    add_stat(s, "num_refinements", num_refinements);
    add_stat(s, "num_predicates", static_cast<uint64_t>(predicates.size()));
  }
  add_stat(s, "solve_init_time", solve_init_time);
  add_stat(s, "solve_step_time", solve_step_time);
  if (abstraction) add_stat(s, "refinement_time", refinement_time);
  add_stat(s, "prove_time", prove_time);
  return s;
}

}  // namespace brox::ic3
