// The SAT side of IC3: which solver holds which frame, the queries, and the
// lifting of satisfying assignments to small cubes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "quorvex/CnfConv.h"
#include "quorvex/IC3.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

// Answers IC3's questions about frames with SAT calls under assumptions. new_frame lays out the
// solvers: the first is asked about initial states, the last about bad states, and those between
// hold frame clauses, each guarded by its frame's label so that one solver can serve several
// frames. get_bad_cube and try_blocking run the queries, and on a model pass the state to
// generalize_model, which shrinks it by unsat cores. Every query goes through the shared member
// assumps, so a nested query overwrites the caller's assumptions. init clears labels and
// first_frame, so callers set both after it.
void IC3Solver::init(Model* model, SatSolverFactory* factory, const Options& opts) {
  release();
  labels.clear();
  sat = factory->new_satsolver(false);
  sat->set_random_seed(opts.seed);
  cnf = new CnfConv(model->aigmgr(), sat, opts.cnf_algo, false);
  garbage = 0;
  first_frame = 0;
}

// The converter was built on the solver, so it goes first. The null pointers let release run
// again, as init does at its start, without a double delete.
void IC3Solver::release() {
  delete cnf;
  delete sat;
  cnf = nullptr;
  sat = nullptr;
}

// Freezing keeps the solver's preprocessing from eliminating a variable that later clauses or
// assumptions still name.
SatLit IC3::new_frozen_var(IC3Solver& s) {
  const SatLit v = s.sat->new_var();
  s.sat->set_frozen(v, true);
  return v;
}

// A converted literal may be negative, while freezing applies to the variable, hence the abs. The
// returned literal keeps its sign.
SatLit IC3::clausify_frozen(IC3Solver& s, literal l) {
  const SatLit v = s.cnf->clausify(l);
  s.sat->set_frozen(std::abs(v), true);
  return v;
}

// With a cap on solvers, the oldest frames share solver 1 and the newest have one each. Take 8
// frames and 5 solvers: d = 8 - 5 + 1 = 4, so frames 0 to 4 map to solver 1, frame 5 to 2, frame 6
// to 3 and frame 7 to 4, the last. new_frame picks each first_frame to fit this mapping, so the
// two must change together.
size_t IC3::frame_solver_index(uint64_t i) const {
  const size_t last = solvers.size() - 1;
  if (opts.ic3_max_solvers <= 0) return std::min<size_t>(size_t(i) + 1, last);
  const int64_t d = int64_t(frames.size()) - int64_t(solvers.size()) + 1;
  if (int64_t(i) <= d) return 1;
  return std::min<size_t>(size_t(int64_t(i) - d + 1), last);
}

// --- loading the solvers --------------------------------------------------

void IC3::send_statevars(IC3Solver& s) {
  for (literal l : model->statevars()) clausify_frozen(s, l);
}

void IC3::send_inputvars(IC3Solver& s) {
  for (literal l : model->inputs()) clausify_frozen(s, l);
}

// Adds the constraint at steps 0 to n. With a nonzero lit each clause reads "lit implies the
// constraint", so a query switches it on by assuming lit. With 0 it holds in every query on this
// solver.
void IC3::send_constraint(IC3Solver& s, int n, ModelUnroll* unroller, SatLit lit) {
  const literal c = model->constraint();
  if (c == model->aigmgr()->aig_true() || n < 0) return;
  ModelUnroll& u = unroller ? *unroller : unroll;
  Timer timer(stats.clausify_time);
  std::vector<SatLit> clause;
  for (int i = 0; i <= n; ++i) {
    clause.clear();
    if (lit) clause.push_back(-lit);
    clause.push_back(s.cnf->clausify(u.unroll(c, i)));
    s.sat->add_clause(clause);
  }
}

// The frame solvers pass the label of frame 0 as lit, so a query for a later frame lifts the
// initial states by assuming that label false.
void IC3::send_init(IC3Solver& s, SatLit lit) {
  Timer timer(stats.clausify_time);
  if (lit) s.sat->set_frozen(std::abs(lit), true);
  std::vector<SatLit> clause;
  for (literal l : model->statevars()) {
    clause.clear();
    if (lit) clause.push_back(-lit);
    clause.push_back(s.cnf->clausify(model->init_formula(l)));
    s.sat->add_clause(clause);
  }
}

// Only converts and freezes the next-state functions and asserts nothing about them; lit is merely
// frozen. It has to run before preprocess, which could otherwise remove variables that later
// queries on successors need.
void IC3::send_trans(IC3Solver& s, SatLit lit) {
  Timer timer(stats.clausify_time);
  if (lit) s.sat->set_frozen(std::abs(lit), true);
  for (literal l : model->statevars()) clausify_frozen(s, model->next_value(l));
  if (prop_kind() == Property::LIVENESS) clausify_frozen(s, prop_aig());
}

// Each active cube becomes the clause that forbids it while lit holds: the cube {a, not b} gives
// {-lit, -a, b}. Retired cubes are skipped, so rebuilding a solver also sheds their clauses.
void IC3::send_frame(IC3Solver& s, const std::vector<FrameCube>& frame, SatLit lit) {
  std::vector<SatLit> clause;
  for (const FrameCube& fc : frame) {
    if (!fc.active) continue;
    clause.clear();
    if (lit) clause.push_back(-lit);
    for (literal l : fc.cube) clause.push_back(-s.cnf->clausify(l));
    s.sat->add_clause(clause);
  }
}

// Uses lookup, not clausify, so every literal of the cube must have been converted in this solver
// before. For latches send_statevars sees to that; for a successor's next-state literals, the
// conversion in try_blocking does.
void IC3::add_cube_as_clause(IC3Solver& s, const Cube& cube, SatLit lit) {
  std::vector<SatLit> clause;
  if (lit) clause.push_back(lit);
  for (literal l : cube) clause.push_back(-s.cnf->lookup(l));
  s.sat->add_clause(clause);
}

// Returns the property's literal at step n without asserting it, so the caller picks the sign to
// assume. With relative induction the steps before n are asserted as well, under label if there is
// one and outright if it is 0.
SatLit IC3::get_prop(IC3Solver& s, ModelUnroll& unroller, int n, bool relind, SatLit label) {
  Timer timer(stats.clausify_time);
  const literal p = prop_aig();
  if (n > 0 && relind && opts.ic3_relind) {
    for (int i = 0; i < n; ++i) {
      const SatLit l = clausify_frozen(s, unroller.unroll(p, i));
      if (label)
        s.sat->add_clause({-label, l});
      else
        s.sat->add_clause({l});
    }
  }
  return clausify_frozen(s, unroller.unroll(p, n));
}

// A constraint that is constantly true needs no clauses, and 0 then stands for "no label". Users
// of constraint_lit must test it before negating or assuming it.
SatLit IC3::get_prop_constraint_label(IC3Solver& s) {
  if (model->constraint() == model->aigmgr()->aig_true()) return 0;
  return new_frozen_var(s);
}

void IC3::finish_prop_solver(IC3Solver& s) {
  constraint_lit = get_prop_constraint_label(s);
  send_constraint(s, opts.ic3_unroll, nullptr, constraint_lit);
  // The bad-state query assumes the constraint and the property at the
  // steps before the last; the queries that generalise a state leave both
  // out together. Were the property's steps kept, a state whose property
  // fails early would never be a model there, and a cube taking in such a
  // state whose constraint fails as well would pass for bad.
  prop_lit = get_prop(s, unroll, opts.ic3_unroll, true, constraint_lit);
  s.labels.push_back(new_frozen_var(s));
  s.cnf->gc();
}

// Appends to assumps without clearing it, so callers clear it first where old entries matter. The
// property literal goes in last, and generalize_model relies on this when it removes it with
// pop_back.
IC3Solver& IC3::get_prop_solver(bool bad) {
  IC3Solver& s = solvers.back();
  const SatLit label = s.labels.back();
  if (bad) {
    assumps.push_back(label);
    if (constraint_lit) assumps.push_back(constraint_lit);
    assumps.push_back(-prop_lit);
  } else {
    assumps.push_back(-label);
    if (constraint_lit) assumps.push_back(-constraint_lit);
    assumps.push_back(prop_lit);
  }
  return s;
}

void IC3::new_frame() {
  frames.emplace_back();
  num_inactive.push_back(0);
  depth = frames.size() - 1;
  const size_t n = solvers.size();
  // Gives the new frame a label in each solver between the first and the last, so that labels[k]
  // keeps meaning frame k. Solvers rebuilt below lose this label in init and get a full set again.
  for (size_t i = 1; i + 1 < n; ++i) solvers[i].labels.push_back(new_frozen_var(solvers[i]));
  const int m = opts.ic3_max_solvers;

  // A solver holding frames first_frame.. and the transition relation.
  auto build_frame_solver = [this](IC3Solver& s, uint64_t first_frame, bool trans) {
    s.init(model, sat_factory, opts);
    // Labels are made for all frames, even those below first_frame that get no clauses here,
    // because queries index labels by frame number.
    for (uint64_t k = 0; k <= depth; ++k) s.labels.push_back(new_frozen_var(s));
    send_statevars(s);
    send_inputvars(s);
    send_constraint(s, 0, nullptr, 0);
    s.first_frame = first_frame;
    if (first_frame == 0) send_init(s, s.labels[0]);
    for (uint64_t k = first_frame; k <= depth; ++k) send_frame(s, frames[k], s.labels[k]);
    if (trans && opts.sat_preproc) {
      send_trans(s, 0);
      Timer timer(stats.preprocess_time);
      s.sat->preprocess();
    }
    s.cnf->gc();
  };

  // While the cap is not reached, the old property solver is rebuilt as a frame solver and a new
  // one is appended. With m = 3, 4 solvers grow to 5 (4 - 2 < 3); at 5 the count stays and the
  // frames shift instead. The test on depth avoids wrapping below zero at the first frame.
  if (m <= 0 || int64_t(n) - 2 < int64_t(m)) {
    build_frame_solver(solvers.back(), depth == 0 ? 0 : depth - 1, true);
    solvers.emplace_back();
  } else {
    // The window of newest frames moves up by one. With m = 3 and depth 7, solver 1 takes in the
    // clauses of frame 5, and solvers 2 and 3 are rebuilt to start at frames 5 and 6.
    IC3Solver& first = solvers[1];
    send_frame(first, frames[depth - uint64_t(m) + 1], first.labels[depth - uint64_t(m) + 1]);
    first.cnf->gc();
    for (int b = 1; b < m; ++b)
      build_frame_solver(solvers[size_t(b) + 1], depth - uint64_t(m) + uint64_t(b), false);
  }
  // No frame clauses are sent here: the frame this solver stands for was created empty at the top
  // of this method.
  IC3Solver& p = solvers.back();
  p.init(model, sat_factory, opts);
  send_statevars(p);
  send_inputvars(p);
  finish_prop_solver(p);
}

void IC3::reset_trans_solver(IC3Solver& s, uint64_t frame) {
  Timer timer(stats.reset_time);
  ++stats.num_reset;
  if (verbosity >= 3) std::printf("resetting trans solver %llu\n", (unsigned long long)frame);
  // init sets first_frame back to 0, so it is saved here and restored. The solver must cover the
  // same frames as before, or frame_solver_index would send queries to one that lacks their
  // clauses.
  const uint64_t first = s.first_frame;
  s.init(model, sat_factory, opts);
  s.first_frame = first;
  send_statevars(s);
  send_inputvars(s);
  send_constraint(s, 0, nullptr, 0);
  for (size_t k = 0; k < frames.size(); ++k) s.labels.push_back(new_frozen_var(s));
  if (first == 0) send_init(s, s.labels[0]);
  for (uint64_t k = first; k < frames.size(); ++k) send_frame(s, frames[k], s.labels[k]);
  if (opts.sat_preproc) {
    send_trans(s, 0);
    Timer pt(stats.preprocess_time);
    s.sat->preprocess();
  }
}

// --- queries ------------------------------------------------------------------

bool IC3::solve(IC3Solver& s, bool approximate, bool sampling) {
  const double start = get_cpu_time_sec();
  const int v = opts.ic3_sat_approx;
  bool sat;
  const bool limited = approximate && v != 0;
  if (limited) {
    ++stats.num_solve_approx_calls;
    unsigned long limit = (unsigned long)std::abs(v);
    // A negative setting adapts the limit to past unsatisfiable calls: their mean number of
    // decisions plus two standard deviations, but at least abs(v). After samples of 100 and 300
    // decisions the mean is 200 and m2 is 20000, so sd is about 141 and the limit 482.
    if (v < 0 && stats.num_solve_unsat_calls > 0) {
      const double sd =
          stats.num_solve_unsat_calls > 1
              ? std::sqrt(stats.unsat_decisions_m2 / (stats.num_solve_unsat_calls - 1))
              : 0.0;
      limit = std::max(limit, (unsigned long)(stats.unsat_decisions_mean + 2 * sd));
    }
    // An undetermined answer counts as satisfiable: nothing is blocked.
    sat = s.sat->solve_approx(assumps, limit) != SatValue_False;
  } else {
    sat = s.sat->solve(assumps);
  }
  const double elapsed = std::max(0.0, get_cpu_time_sec() - start);
  ++stats.num_solve_calls;
  stats.solve_time += elapsed;
  if (sat) {
    ++stats.num_solve_sat_calls;
    stats.solve_sat_time += elapsed;
  } else {
    stats.solve_unsat_time += elapsed;
    // Only exact calls that ask for sampling feed the running mean and the sum of squared
    // deviations, since a limited call would bias them downwards. num_solve_unsat_calls is the
    // sample count of that mean, so it does not cover every unsatisfiable answer, whereas
    // solve_unsat_time does.
    if (sampling && !approximate) {
      const double x = double(s.sat->get_last_decisions());
      const uint32_t n = ++stats.num_solve_unsat_calls;
      const double delta = x - stats.unsat_decisions_mean;
      stats.unsat_decisions_mean += delta / n;
      stats.unsat_decisions_m2 += delta * (x - stats.unsat_decisions_mean);
    }
    if (limited) ++stats.num_solve_approx_unsat_calls;
  }
  stats.num_solve_conflicts += s.sat->get_last_conflicts();
  stats.num_solve_decisions += s.sat->get_last_decisions();
  stats.num_solve_propagations += s.sat->get_last_propagations();
  return sat;
}

// Looks for a violation within ic3_unroll steps of an initial state, shortest first, and returns
// true if there is none. A negative ic3_unroll checks nothing and returns true.
bool IC3::check_init() {
  const int K = opts.ic3_unroll;
  IC3Solver tmp;
  tmp.sat = sat_factory->new_satsolver(false);
  tmp.sat->set_random_seed(opts.seed);
  tmp.cnf = new CnfConv(model->aigmgr(), tmp.sat, false, false);
  // Frees the temporary solver on both ways out. build_init_cex reads the model from it, so it has
  // to finish before this goes out of scope.
  struct Release {
    IC3Solver& s;
    ~Release() { s.release(); }
  } release{tmp};
  send_init(tmp, 0);
  // A path that violates the property at step i need not be extendable
  // beyond i: the constraint is asserted only up to the step checked.
  const literal c = model->constraint();
  for (int i = 0; i <= K; ++i) {
    if (c != model->aigmgr()->aig_true()) {
      Timer timer(stats.clausify_time);
      tmp.sat->add_clause({tmp.cnf->clausify(unroll.unroll(c, i))});
    }
    assumps.assign(1, -get_prop(tmp, unroll, i, false));
    if (solve(tmp, false, false)) {
      build_init_cex(tmp, i);
      return false;
    }
  }
  return true;
}

// Needs the model of the satisfiable call just made. Variables that were not converted or have no
// value are left out of the row. Setting cex_ready makes get_counterexample_trace return these
// rows as they are, without simulation.
void IC3::build_init_cex(IC3Solver& s, int n) {
  for (int i = 0; i <= n; ++i) {
    cex.emplace_back();
    std::vector<literal>& row = cex.back();
    auto read = [&](literal var) {
      const SatLit l = s.cnf->lookup(unroll.unroll(var, i));
      if (!l) return;
      const SatValue v = s.sat->get_model_value(l);
      if (v == SatValue_Undef) return;
      row.push_back(v == SatValue_True ? var : AigManager::aig_not(var));
    };
    for (literal l : model->statevars()) read(l);
    for (literal l : model->inputs()) read(l);
    std::sort(row.begin(), row.end(), cube_lt());
  }
  cex_ready = true;
  cex_loop = -1;
}

bool IC3::get_bad_cube(Cube& out) {
  Timer timer(stats.get_bad_cube_time);
  assumps.clear();
  IC3Solver& s = get_prop_solver(true);
  if (!solve(s, false, false)) return false;
  Cube latches, inputs;
  extract_model(depth, latches, inputs);
  out.clear();
  generalize_model(depth, latches, inputs, nullptr, out);
  return true;
}

// Must run before anything else is solved, pushed or popped on that solver, as the model belongs
// to its last query. At the last frame the inputs cover every unrolled step, elsewhere just the
// current one. Latches outside the cone are dropped, but an index beyond in_cone counts as inside.
void IC3::extract_model(uint64_t level, Cube& latches, Cube& inputs) {
  IC3Solver& s = level == depth ? solvers.back() : frame_solver(level);
  auto read = [&s](literal var, Cube& out) {
    const SatLit l = s.cnf->lookup(var);
    if (!l) return;
    const SatValue v = s.sat->get_model_value(l);
    if (v != SatValue_Undef) out.push_back(v == SatValue_True ? var : AigManager::aig_not(var));
  };
  for (literal l : model->statevars()) {
    const size_t i = size_t(aig_var_index(l));
    if (i >= in_cone.size() || in_cone[i]) read(l, latches);
  }
  if (level != depth) {
    for (literal x : model->inputs()) read(x, inputs);
    return;
  }
  for (int i = 0; i <= opts.ic3_unroll; ++i)
    for (literal x : model->inputs()) read(unroll.unroll(x, i), inputs);
}

// Finds the latches that, with these inputs, force the constraint to hold. The query assumes the
// constraint false, and the latches in its core are the ones needed. Frame solvers assert the
// constraint outright, so the core taken there in generalize_model may lean on it without naming
// them.
void IC3::get_model_necessary(uint64_t, const Cube& latches, const Cube& inputs,
                              const std::vector<literal>* successor, Cube& out) {
  out.clear();
  if (!successor || !constraint_lit) return;
  IC3Solver& s = get_prop_solver(false);
  assumps.clear();
  for (literal x : inputs) assumps.push_back(s.cnf->lookup(x));
  assumps.push_back(-s.cnf->lookup(model->constraint()));
  const size_t first = assumps.size();
  for (literal l : latches) assumps.push_back(s.cnf->lookup(l));
  solve(s, false, false);
  SatLitSet core;
  s.sat->get_unsat_core(core);
  for (size_t i = 0; i < latches.size(); ++i)
    if (core.count(-assumps[first + i])) out.push_back(latches[i]);
}

// A counter latch only falls, and a lower counter lowers the signal at every
// later step: a state with fewer of its latches set reaches the same
// successors and fails the signal no later. A state kept whole would name
// the latches still set, and the clauses blocking it would hold only before
// the event that clears them; the certificate's check needs every
// instance for a count to hold after more events too, so a cube keeps the
// counter latches only where they are cleared.
void IC3::drop_uncounted(Cube& cube) const {
  if (klive.latches.empty()) return;
  cube.erase(std::remove_if(cube.begin(), cube.end(),
                            [this](literal l) {
                              return !aig_sign(l) &&
                                     std::find(klive.latches.begin(), klive.latches.end(), l) !=
                                         klive.latches.end();
                            }),
             cube.end());
}

void IC3::generalize_model(uint64_t level, const Cube& latches, const Cube& inputs,
                           const std::vector<literal>* successor, Cube& out) {
  Timer timer(stats.generalize_model_time);
  if (!cubegen) {
    out = latches;
    coi.filter(out, successor);
    drop_uncounted(out);
    return;
  }
  Cube necessary;
  get_model_necessary(level, latches, inputs, successor, necessary);
  assumps.clear();
  IC3Solver* s;
  bool pushed = false;
  // The state and inputs fix the successor, so forbidding the successor makes the query
  // unsatisfiable, and the latches in the core are enough to reach it. Frame labels are assumed
  // false so that the frames' clauses cannot take part in the proof.
  if (successor) {
    s = &frame_solver(level);
    for (SatLit l : s->labels) assumps.push_back(-l);
    s->sat->push();
    pushed = true;
    add_cube_as_clause(*s, *successor, 0);
    ++s->garbage;
  } else {
    s = &get_prop_solver(false);
    // With a constraint, "not bad" means that the property holds or the constraint fails at some
    // step. A single assumption cannot say that, so the assumed property literal gives way to a
    // clause, which is popped with the query.
    if (constraint_lit) {
      assumps.pop_back();
      s->sat->push();
      pushed = true;
      std::vector<SatLit> clause{prop_lit};
      for (int i = 0; i <= opts.ic3_unroll; ++i)
        clause.push_back(-s->cnf->lookup(unroll.unroll(model->constraint(), i)));
      s->sat->add_clause(clause);
    }
  }
  const size_t base = assumps.size();
  Cube fixed = inputs;
  fixed.insert(fixed.end(), necessary.begin(), necessary.end());
  out = latches;
  const int maxfail = std::max(1, opts.ic3_cubegen_maxfail);
  const int maxiter = std::max(1, opts.ic3_cubegen_maxiter);
  SatLitSet core;
  // Each round solves again with only the latches of the last core, which may shrink it further. A
  // satisfiable answer keeps the set as it stands. failures counts the rounds that dropped
  // nothing, in total and not in a row.
  for (int failures = 0, iter = 0;;) {
    assumps.resize(base);
    for (literal l : fixed) assumps.push_back(s->cnf->lookup(l));
    const size_t first = assumps.size();
    for (literal l : out) assumps.push_back(s->cnf->lookup(l));
    ++iter;
    if (solve(*s, false, false)) break;
    core.clear();
    s->sat->get_unsat_core(core);
    Cube kept;
    for (size_t i = 0; i < out.size(); ++i)
      if (core.count(-assumps[first + i])) kept.push_back(out[i]);
    if (kept.size() == out.size() && ++failures >= maxfail) break;
    out.swap(kept);
    if (iter >= maxiter) break;
  }
  if (pushed) s->sat->pop();
  out.insert(out.end(), necessary.begin(), necessary.end());
  std::sort(out.begin(), out.end(), cube_lt());
  // A latch can be both in the core and necessary; sorting has put the two copies side by side.
  if (!necessary.empty()) out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Keeps the order of the cube, so out[j] belongs to cube[j] when out starts empty; try_blocking
// relies on this to map a core back to the cube. The cube {a, not b} gives {next(a), not next(b)}.
void IC3::get_next(const Cube& cube, std::vector<literal>& out, uint64_t) {
  for (literal l : cube) {
    const literal n = model->next_value(aig_plain(l));
    out.push_back(aig_sign(l) ? AigManager::aig_not(n) : n);
  }
}

// Returns true if no state of frame level - 1 leads into the cube, with the cube itself excluded
// first under relative induction. On true, out gets a reduced cube and out_level the highest frame
// shown to exclude it; on false with generalise, out gets a predecessor. level must be at least 1,
// since level - 1 is unsigned, and out may be null only without generalise.
bool IC3::try_blocking(const Cube& cube, uint64_t level, Cube* out, int& out_level, bool generalise,
                       Cube* out_inputs) {
  Timer timer(stats.try_blocking_time);
  ++stats.num_try_blocking;
  cube_meets_init = false;
  assumps.clear();
  const uint64_t b = level - 1;
  IC3Solver& s = frame_solver(b);
  // A frame is made up of its own clauses and those of all later frames, so labels from b upwards
  // are switched on and earlier ones off.
  for (size_t i = 0; i < s.labels.size(); ++i)
    assumps.push_back(i < b ? -s.labels[i] : s.labels[i]);
  std::vector<literal> next;
  get_next(cube, next, b);
  const size_t first = assumps.size();
  // Earlier queries converted most next-state functions already: the clock,
  // a system call, is read only when some still needs its clauses.
  for (literal n : next) assumps.push_back(s.cnf->lookup(n));
  if (std::find(assumps.begin() + long(first), assumps.end(), 0) != assumps.end()) {
    Timer ct(stats.clausify_time);
    assumps.resize(first);
    for (literal n : next) assumps.push_back(s.cnf->clausify(n));
  }
  std::vector<SatLit> next_lits(assumps.begin() + long(first), assumps.end());
  // The solver decides the assumptions in order and a core keeps mostly
  // the early ones: the literals of the most active latches go first, so
  // the core tends to drop those that few frame clauses mention.
  std::vector<size_t> order(cube.size());
  for (size_t j = 0; j < order.size(); ++j) order[j] = j;
  // Only the assumptions are permuted; next_lits stays in cube order for the core lookup below.
  // Activities 1, 5, 5 for a, b, c give the order b, c, a, as the stable sort keeps ties in place.
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    return activity[aig_plain(cube[x])] > activity[aig_plain(cube[y])];
  });
  for (size_t j = 0; j < order.size(); ++j) assumps[first + j] = next_lits[order[j]];
  const bool relind = opts.ic3_relind;
  if (relind) {
    s.sat->push();
    add_cube_as_clause(s, cube, 0);
    ++s.garbage;
  }
  auto pop = [&]() {
    if (relind) s.sat->pop();
  };
  if (solve(s, !generalise, true)) {
    if (generalise) {
      Cube latches, inputs;
      // The model is read before pop, which may discard it. generalize_model then comes after pop
      // because it pushes a scope of its own on the same solver.
      extract_model(b, latches, inputs);
      pop();
      out->clear();
      generalize_model(b, latches, inputs, &next, *out);
      if (out_inputs) *out_inputs = std::move(inputs);
    } else {
      pop();
    }
    return false;
  }
  if (!out) {
    pop();
    return true;
  }
  SatLitSet core;
  const bool use_core = opts.ic3_indgen_core;
  if (use_core) s.sat->get_unsat_core(core);
  std::vector<SatLit> label_lits(s.labels);
  pop();
  Cube reduced;
  std::vector<bool> in_core(cube.size(), true);
  for (size_t j = 0; j < cube.size(); ++j) {
    in_core[j] = !use_core || core.count(-next_lits[j]) != 0;
    if (in_core[j]) reduced.push_back(cube[j]);
  }
  // Back into the initial states? Then only literals outside the core that
  // keep the cube disjoint from them may go.
  IC3Solver& init = solvers[0];
  // A limited call that gives up counts as meeting the initial states, which can only keep more
  // literals. The exact test in is_initial decides whether the whole cube is at fault.
  auto meets_init = [&](const Cube& c) {
    assumps.clear();
    if (contradicts_init(c)) return false;
    for (literal l : c) assumps.push_back(init.cnf->lookup(l));
    return solve(init, true, false);
  };
  if (meets_init(reduced)) {
    // With the cube assumed away the query has no model, but a cube that
    // holds an initial state is no frame's to exclude: an abstraction's
    // predecessor that names no visible latch is the whole state space.
    if (is_initial(cube)) {
      cube_meets_init = true;
      *out = cube;
      out_level = int(level);
      assumps.clear();
      return false;
    }
    // Tries to drop the literals outside the core one at a time, and starts over after each
    // success. A drop is kept only if the remaining cube is still disjoint from the initial
    // states.
    std::vector<bool> present(cube.size(), true);
    for (size_t j = 0; j < cube.size();) {
      if (!present[j] || in_core[j]) {
        ++j;
        continue;
      }
      Cube rest;
      for (size_t i = 0; i < cube.size(); ++i)
        if (present[i] && i != j) rest.push_back(cube[i]);
      if (!meets_init(rest)) {
        present[j] = false;
        j = 0;
      } else {
        ++j;
      }
    }
    out->clear();
    for (size_t i = 0; i < cube.size(); ++i)
      if (present[i]) out->push_back(cube[i]);
    out_level = int(level);
    assumps.clear();
    return true;
  }
  assumps.clear();
  *out = std::move(reduced);
  if (!use_core) {
    out_level = int(level);
    return true;
  }
  // The lowest frame label in the core tells how far the proof carries: if it used clauses from
  // frame i on, the cube is excluded at i + 1. For level 3 and depth 6, a lowest label of 4 gives
  // 5. With no label in the core the proof holds at any frame, so depth stands.
  out_level = int(depth);
  for (uint64_t i = b; i + 1 <= depth; ++i) {
    if (i < label_lits.size() && core.count(-label_lits[i])) {
      out_level = int(i + 1);
      break;
    }
  }
  return true;
}

// const_init holds 0 or 1 for a latch with a constant initial value, and any other value matches
// nothing here. A negated literal has sign 1 and so clashes with an initial 1. False only means
// that no such clash was found.
bool IC3::contradicts_init(const Cube& cube) const {
  for (literal l : cube) {
    const size_t i = size_t(aig_var_index(l));
    if (i < const_init.size() && const_init[i] == uint8_t(aig_sign(l))) return true;
  }
  return false;
}

// True if at least one initial state lies in the cube, not only if all of its states are initial.
// It overwrites assumps.
bool IC3::is_initial(const Cube& cube) {
  assumps.clear();
  // Most cubes fix some latch against its constant initial value: they are
  // told apart without a solver call.
  if (contradicts_init(cube)) return false;
  IC3Solver& init = solvers[0];
  for (literal l : cube) assumps.push_back(init.cnf->lookup(l));
  return solve(init, false, false);
}

// An obligation at level 0 has no earlier frame to be blocked against, so the chain of states has
// reached the start.
bool IC3::is_cex(ProofObligationQueue& queue) {
  return !queue.empty() && queue.top()->level == 0;
}

}  // namespace quorvex
