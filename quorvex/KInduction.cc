/*
 * Decides a safety property by k-induction, with one solver and one unrolling kept across all
 * bounds. At each bound a base query looks for a bad last step on a path from the initial states,
 * and a step query asks whether a path of good steps from elsewhere can end in a bad one. A
 * satisfiable step query is asked again with its repeated states forced apart, until it is refuted
 * or its model repeats none. The bound's property and transition then become permanent clauses and
 * the unroller moves on. Results are 0 for a counterexample, 1 for proved and 2 for undecided.
 */
#include "quorvex/KInduction.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "quorvex/Bmc.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

// The factory stays null until prove() looks it up, so an unknown solver name raises there and not
// on construction.
KInduction::KInduction(const Options& opts, Model* m, uint64_t idx)
    : options(opts),
      model(m),
      prop_index(idx),
      factory(nullptr),
      search_bound_callback(nullptr),
      verbosity(opts.verbosity),
      max_depth(opts.maxdepth),
      depth(0),
      num_simple_path_constraints(0),
      prove_time(0),
      clausify_time(0),
      base_time(0),
      step_time(0),
      preprocess_time(0) {}

int KInduction::prove() {
  if (model->properties()[prop_index].get_kind() != Property::SAFETY) return 2;
  const double start = get_cpu_time_sec();
  factory = SatSolverFactory::get(options.solver);
  if (!factory) throw error("unknown SAT solver `" + options.solver + "'");
  // The solver and the unrolling live for this run only; the unroller refers
  // to the solver, so it goes first.
  std::unique_ptr<SatSolver> solver(factory->new_satsolver(false));
  std::unique_ptr<BmcCnfUnroll> unroll(
      new BmcCnfUnroll(model, solver.get(), options.bmc_incr_unroll, options.cnf_algo));
  trace.clear();
  double t = get_cpu_time_sec();
  const SatLit a = unroll->get_init();
  add_cpu_time_since(clausify_time, t);
  // The literal is assumed again at every bound, so preprocessing must not eliminate its variable.
  solver->set_frozen(std::abs(a), true);
  const int result = search(*solver, *unroll, a);
  unroll.reset();
  solver.reset();
  add_cpu_time_since(prove_time, start);
  return result;
}

int KInduction::search(SatSolver& solver, BmcCnfUnroll& unroll, SatLit a) {
  const bool preproc = options.sat_preproc && options.bmc_incr_unroll;
  std::vector<SatLit> assumptions;
  std::vector<SatLit> unit(1);
  depth = 0;
  for (int k = 0;; ++k) {
    // A limit below 1 means no limit; a limit of 3 checks bounds 0 to 3 and gives up at 4 with
    // depth still 3.
    if (max_depth >= 1 && k > max_depth) return 2;
    depth = k;
    if (verbosity > 0) {
      std::printf("checking bound %d\n", k);
      std::fflush(stdout);
    }
    double t = get_cpu_time_sec();
    const SatLit p = unroll.get_prop(prop_index);
    add_cpu_time_since(clausify_time, t);

    // At k = 2 the properties of steps 0 and 1 and both transitions are already unit clauses, so
    // only step 2 can be bad.
    assumptions.assign({a, -p});
    t = get_cpu_time_sec();
    const bool base_sat = solver.solve(assumptions);
    add_cpu_time_since(base_time, t);
    if (base_sat) {
      extract_cex(solver, unroll, k);
      return 0;
    }
    if (search_bound_callback) (*search_bound_callback)(k);

    for (;;) {
      // Paths from an initial state need no second look: the base query has just refuted them.
      assumptions.assign({-a, -p});
      t = get_cpu_time_sec();
      const bool step_sat = solver.solve(assumptions);
      // The constraints are read off the model, so they are built only after a satisfiable answer.
      // Their time counts in both step_time and clausify_time.
      const bool added = step_sat && add_simple_path_constraints(solver, unroll, k);
      add_cpu_time_since(step_time, t);
      if (!step_sat) return 1;
      if (!added) break;
    }

    // Asserting the property loses no counterexample, since the base query found no bad state at
    // this step.
    unit[0] = p;
    solver.add_clause(unit);
    const SatLit tr = unroll.get_trans();
    if (tr) {
      unit[0] = tr;
      solver.add_clause(unit);
    }
    // The inputs of past steps stay frozen although nothing constrains them
    // again: the solver does not rebuild the values of eliminated variables,
    // and a counterexample read from stale input values would not replay.
    unroll.next();
    if (preproc) {
      t = get_cpu_time_sec();
      solver.preprocess();
      add_cpu_time_since(preprocess_time, t);
    }
  }
}

// Forces apart every pair of steps that the current model makes equal;
// true when at least one constraint was added.
bool KInduction::add_simple_path_constraints(SatSolver& solver, BmcCnfUnroll& unroll, int k) {
  // The clauses hold for later base queries too. A path that repeats a state can be cut to a
  // shorter one, which an earlier bound would have found.
  const double start = get_cpu_time_sec();
  const std::vector<literal>& latches = model->statevars();
  auto differ = [&](int i, int j) {
    for (literal s : latches) {
      const SatLit xi = unroll.lit(s, i, false), xj = unroll.lit(s, j, false);
      if (!xi || !xj) continue;
      // Opposite literals of one variable can never be equal.
      if (xi == -xj) return true;
      const SatValue vi = solver.get_model_value(xi), vj = solver.get_model_value(xj);
      if (vi != SatValue_Undef && vj != SatValue_Undef && vi != vj) return true;
    }
    return false;
  };
  // All pairs are compared before the first clause is added, because adding clauses may discard
  // the model that differ reads. At k = 0 there are none.
  std::vector<std::pair<int, int>> equal;
  for (int i = 0; i < k; ++i)
    for (int j = i + 1; j <= k; ++j)
      if (!differ(i, j)) equal.emplace_back(i, j);

  std::vector<SatLit> any_differs, c;
  for (const auto& [i, j] : equal) {
    any_differs.clear();
    for (literal s : latches) {
      const SatLit xi = unroll.lit(s, i, true), xj = unroll.lit(s, j, true);
      if (std::abs(xi) == std::abs(xj)) continue;
      // d implies that the latch differs: with d true, equal values break one of the two clauses.
      // The converse is not needed, as d occurs only positively in the final clause.
      const SatLit d = solver.new_var();
      c.assign({-d, xi, xj});
      solver.add_clause(c);
      c.assign({-d, -xi, -xj});
      solver.add_clause(c);
      any_differs.push_back(d);
    }
    // Empty when every latch shares its variable at both steps: no path can
    // then be simple, and the step case becomes unsatisfiable.
    solver.add_clause(any_differs);
    ++num_simple_path_constraints;
  }
  add_cpu_time_since(clausify_time, start);
  return !equal.empty();
}

void KInduction::extract_cex(SatSolver& solver, BmcCnfUnroll& unroll, int k) {
  trace.assign(size_t(k) + 1, {});
  for (int j = 0; j <= k; ++j) {
    std::vector<literal>& row = trace[size_t(j)];
    auto read = [&](literal var) {
      const SatLit l = unroll.lit(var, j, false);
      if (!l) return;
      const SatValue v = solver.get_model_value(l);
      if (v == SatValue_Undef) return;
      row.push_back(v == SatValue_False ? AigManager::aig_not(var) : var);
    };
    for (literal s : model->statevars()) read(s);
    for (literal x : model->inputs()) read(x);
    // Latches and inputs were appended separately, so the row is put in literal order here.
    std::sort(row.begin(), row.end(), aig_lt);
  }
}

int KInduction::get_counterexample_trace(Rows* out) {
  // An empty trace means the last run found no counterexample, and out is left untouched.
  if (trace.empty()) return -2;
  *out = trace;
  return -1;
}

Stats KInduction::get_stats() {
  Stats s;
  s.emplace_back("reached_depth", std::to_string(depth));
  s.emplace_back("num_simple_path_constraints", std::to_string(num_simple_path_constraints));
  add_stat(s, "clausify_time", clausify_time);
  add_stat(s, "base_time", base_time);
  add_stat(s, "step_time", step_time);
  if (options.sat_preproc && options.bmc_incr_unroll)
    add_stat(s, "preprocess_time", preprocess_time);
  add_stat(s, "prove_time", prove_time);
  s.emplace_back("memory_used_mb", std::to_string(get_mem_used_bytes() >> 20));
  return s;
}

}  // namespace quorvex
