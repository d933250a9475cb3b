/*
 * Extends IC3 at the two places where a violation surfaces: check_init for the first steps and
 * is_cex for the obligation queue. Both reduce the violating state to a cube over parameter
 * latches, which take_region negates into a clause that is appended to regions and asserted in the
 * solvers. The regions list is the shared state: the hooks that set up frames, initial states and
 * reset solvers replay it, so a clause has to be in the list before the next such setup. In
 * layered mode prove runs one sub-engine per bound on false parameters and moves the clauses of
 * each finished layer into the model's constraint.
 */
#include "quorvex/ParamIC3.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "quorvex/Cardinality.h"
#include "quorvex/CnfConv.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

namespace {

// Whitespace-separated tokens up to the first one that does not read whole
// as a number of the wanted kind.
template <class T, class Read>
std::vector<T> leading_numbers(const std::string& text, Read read) {
  std::vector<T> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const T v = read(word.c_str(), &end);
    // No characters read, or characters left over, both end the list: "4 7x 9" gives just 4.
    if (end == word.c_str() || *end != '\0') break;
    out.push_back(v);
  }
  return out;
}

// Compares lengths only, so the stable sort that uses it keeps clauses of equal length in the
// order they were found.
bool param_lt(const std::vector<literal>& a, const std::vector<literal>& b) {
  return a.size() < b.size();
}

}  // namespace

std::vector<literal> read_parameters(Model* model, const std::string& list,
                                     bool refuse_duplicates) {
  std::vector<literal> params;
  std::unordered_set<literal> seen;
  const std::vector<long> indices =
      leading_numbers<long>(list, [](const char* s, char** e) { return std::strtol(s, e, 10); });
  for (long n : indices) {
    // Indices outside the model's variables name no latch; asking the
    // manager for them would create variables.
    if (n < 1 || n >= model->next_var_index()) throw Prover::error("parameter is not a state var");
    const literal p = model->aigmgr()->aig_var(int32_t(n));
    if (!model->is_statevar(p)) throw Prover::error("parameter is not a state var");
    // A latch that is its own next-state function keeps its value along a run, so a clause over
    // such latches found at one step can be asserted for every frame.
    if (model->next_value(p) != p) throw Prover::error("parameter is not a frozen var");
    if (seen.insert(p).second)
      params.push_back(p);
    else if (refuse_duplicates)
      throw Prover::error("duplicate parameter");
  }
  return params;
}

ParamIC3::ParamIC3(const Options& o, Model* m, uint64_t prop_index)
    : IC3(o, m, prop_index),
      atmost_constraint(m->aigmgr()->aig_true()),
      layer_bound(-1),
      prefer_params(o.paramic3_params_monotonic_preferred),
      layer_parent(nullptr),
      region_callback(nullptr),
      num_bad_regions(0),
      min_region_size(0),
      max_region_size(0) {
  // Frames share one solver, so a blocking clause reaches all of them at once.
  opts.ic3_max_solvers = 1;
  params = read_parameters(model, opts.paramic3_params_list, true);
  param_set.insert(params.begin(), params.end());
  if (!params.empty() && !opts.paramic3_params_prob.empty()) {
    const std::vector<double> probs = leading_numbers<double>(
        opts.paramic3_params_prob, [](const char* s, char** e) { return std::strtod(s, e); });
    for (size_t i = 0; i < probs.size(); ++i) {
      if (i >= params.size()) throw Prover::error("too many probabilities");
      // Written as a negated range test so that NaN, which strtod accepts, is refused as well.
      if (!(probs[i] >= 0 && probs[i] <= 1)) throw Prover::error("invalid probability value");
      param_probs[aig_var_index(params[i])] = probs[i];
    }
    if (probs.size() < params.size()) throw Prover::error("too few probabilities");
  }
  // Sorting has to wait until here: the probabilities above are paired with parameters by their
  // position in the given list.
  std::sort(params.begin(), params.end(), aig_lt);
  if (!monotonic()) return;
  const int a = opts.paramic3_monotonic_atmost;
  if (opts.paramic3_monotonic_layering != 0) {
    // Layers start at bound 1 when the limit allows it, else at 0. The cardinality constraint
    // stays true in this engine, because each layer's sub-engine builds its own from the bound it
    // is handed.
    layer_bound = a >= 1 ? 1 : 0;
  } else if (a >= 0) {
    std::vector<literal> negs;
    for (literal p : params) negs.push_back(AigManager::aig_not(p));
    // The bound counts negated parameters: a limit of 2 allows at most two parameters to be false.
    atmost_constraint = negs.empty()
                            ? model->aigmgr()->aig_true()
                            : make_atmost(model, negs, uint64_t(a), opts.paramic3_card_adder);
  }
}

// A nonzero lit makes the clause conditional: {p, q} is added as -lit, p, q and binds only while
// lit is assumed. Zero adds it unconditionally.
void ParamIC3::add_clause(IC3Solver& s, const Cube& clause, SatLit lit) {
  std::vector<SatLit> c;
  if (lit) c.push_back(-lit);
  for (literal l : clause) c.push_back(s.cnf->clausify(l));
  s.sat->add_clause(c);
}

void ParamIC3::monotonic_setup(IC3Solver& s) {
  for (literal p : params) {
    const SatLit l = s.cnf->clausify(p);
    const int v = std::abs(l);
    // The CNF literal of a parameter may be negative, so the preferred value is flipped with its
    // sign; either way the solver leans towards the parameter being true. Models with few false
    // parameters give short regions, since monotonic regions hold only false ones.
    if (prefer_params) s.sat->add_preferred(v, l > 0 ? SatValue_True : SatValue_False);
    s.sat->set_frozen(v, true);
  }
  if (atmost_constraint != model->aigmgr()->aig_true())
    s.sat->add_clause({clausify_frozen(s, atmost_constraint)});
}

void ParamIC3::new_frame() {
  IC3::new_frame();
  IC3Solver& s = solvers.back();
  if (monotonic()) {
    // monotonic_setup adds a preference for each parameter again, so the earlier ones are dropped
    // first.
    s.sat->clear_preferred();
    monotonic_setup(s);
  }
  for (const Cube& c : regions) add_clause(s, c, 0);
}

void ParamIC3::send_init(IC3Solver& s, SatLit lit) {
  IC3::send_init(s, lit);
  // The regions carry the same activation literal as the initial states, so they are switched on
  // and off together.
  for (const Cube& c : regions) add_clause(s, c, lit);
}

void ParamIC3::reset_trans_solver(IC3Solver& s, uint64_t frame) {
  IC3::reset_trans_solver(s, frame);
  for (const Cube& c : regions) add_clause(s, c, 0);
}

bool ParamIC3::get_bad_cube(Cube& out) {
  Timer timer(stats.get_bad_cube_time);
  assumps.clear();
  IC3Solver& s = get_prop_solver(true);
  if (!solve(s, false, false)) return false;
  Cube latches, inputs;
  extract_model(depth, latches, inputs);
  out.clear();
  if (constraint_lit == 0) {
    generalize_model(depth, latches, inputs, nullptr, out);
  } else {
    out = latches;
    std::sort(out.begin(), out.end(), cube_lt());
  }
  return true;
}

// True ends the search with a real counterexample. False means either that the core saw none or
// that its parameter region was blocked and the search can go on.
bool ParamIC3::is_cex(ProofObligationQueue& queue) {
  if (!IC3::is_cex(queue)) return false;
  return block_bad_region(queue);
}

bool ParamIC3::take_region(Cube& region) {
  // The callback sees the region while it is still a cube, and is asked even when the region is
  // empty.
  if (region_callback && !(*region_callback)(region)) throw Interrupted{1};
  if (region.empty()) return false;
  // The cube p and not q becomes the clause not p or q, which excludes exactly the valuations
  // inside the region.
  for (literal& l : region) l = AigManager::aig_not(l);
  return true;
}

void ParamIC3::count_region(size_t size) {
  ++num_bad_regions;
  if (!monotonic()) return;
  // Zero marks a minimum not yet set; counted regions have at least one literal, so it cannot be a
  // real size.
  if (min_region_size == 0 || min_region_size > size) min_region_size = size;
  if (max_region_size < size) max_region_size = size;
}

bool ParamIC3::block_bad_region(ProofObligationQueue& queue) {
  const Cube& c = *queue.top()->cube;
  if (verbosity >= 2) std::printf("C: %s\n", cube2str(c).c_str());
  // Only blocking clauses enter the list: a refused region or one without
  // parameters would read as a clause of the result.
  Cube region;
  for (literal l : c)
    if (param_set.count(aig_plain(l)) && (!monotonic() || aig_sign(l))) region.push_back(l);
  if (!take_region(region)) return true;
  regions.push_back(region);
  if (!add_blocking_clause(region)) return true;
  count_region(region.size());
  // Pending obligations may rest on the valuation just blocked, so the search restarts from an
  // empty queue. The reference c points into the queue and must not be used after this.
  queue.clear();
  if (layer_parent && opts.paramic3_params_prob_interval >= 1 &&
      num_bad_regions % uint64_t(opts.paramic3_params_prob_interval) == 0 &&
      !opts.paramic3_params_prob.empty())
    compute_current_prob();
  return false;
}

bool ParamIC3::block_bad_init_region(IC3Solver& t) {
  Cube region;
  for (literal p : params) {
    const SatLit l = t.cnf->lookup(p);
    // A parameter that has no variable in this solver, or no value in the model, played no part in
    // the violation and is left out, which widens the region.
    if (!l) continue;
    const SatValue v = t.sat->get_model_value(l);
    if (v == SatValue_Undef || (monotonic() && v != SatValue_False)) continue;
    region.push_back(v == SatValue_False ? AigManager::aig_not(p) : p);
  }
  if (!take_region(region)) return false;
  regions.push_back(region);
  add_clause(t, region, 0);
  count_region(region.size());
  return add_blocking_clause(region);
}

bool ParamIC3::add_blocking_clause(const Cube& clause) {
  if (verbosity >= 2) std::printf("R: %s\n", cube2str(clause).c_str());
  add_clause(solvers[0], clause, 0);
  assumps.clear();
  // Solved without assumptions: if nothing satisfies the solver once the clause is in, no
  // valuation is left, and both callers then let the violation stand as a counterexample.
  if (!solve(solvers[0], false, false)) return false;
  // The solver holding frame 0, by the core's own mapping.
  add_clause(solvers[frame_solver_index(0)], clause, 0);
  return true;
}

bool ParamIC3::check_init() {
  const int K = opts.ic3_unroll;
  IC3Solver t;
  t.sat = sat_factory->new_satsolver(false);
  t.sat->set_random_seed(opts.seed);
  t.cnf = new CnfConv(model->aigmgr(), t.sat, false, false);
  struct Release {
    IC3Solver& s;
    // Frees the solver on every exit, including when a refused region throws out of the loop.
    ~Release() { s.release(); }
  } release{t};
  send_init(t, 0);
  if (monotonic()) monotonic_setup(t);
  if (verbosity >= 1) {
    std::printf("   0 : 0 [0]\n");
    std::fflush(stdout);
  }
  // As in the core's check, the constraint is asserted only up to the step
  // queried: a violation at step i need not extend to a constrained path
  // of K steps.
  const literal c = model->constraint();
  int constrained = -1;
  uint64_t iterations = 0;
  // The step advances only when its query is unsatisfiable. After a region is blocked the same
  // step is asked again, and this ends because each clause removes at least the valuation just
  // found.
  for (int i = 0; i <= K;) {
    for (; constrained < i; ++constrained) {
      if (c == model->aigmgr()->aig_true()) continue;
      Timer timer(stats.clausify_time);
      t.sat->add_clause({t.cnf->clausify(unroll.unroll(c, constrained + 1))});
    }
    assumps.assign(1, -get_prop(t, unroll, i, false));
    if (solve(t, false, false)) {
      if (!block_bad_init_region(t)) {
        build_init_cex(t, i);
        return false;
      }
    } else {
      ++i;
    }
    if (verbosity >= 1 && ++iterations % 100 == 0) {
      std::printf(" ... : 0");
      print_frames_extra();
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  return true;
}

// Five regions print as [5], and in monotonic mode as [5<1,3>] when the shortest has one literal
// and the longest three.
void ParamIC3::print_frames_extra() {
  std::printf(" [%llu", (unsigned long long)num_bad_regions);
  if (monotonic())
    std::printf("<%llu,%llu>", (unsigned long long)min_region_size,
                (unsigned long long)max_region_size);
  std::printf("]");
}

bool ParamIC3::get_final_invariant(Rows* out) {
  if (opts.paramic3_monotonic_layering != 0 || layer_parent) {
    out->insert(out->end(), regions.begin(), regions.end());
    return true;
  }
  Rows sorted(regions);
  std::stable_sort(sorted.begin(), sorted.end(), param_lt);
  Rows kept;
  for (const Cube& c : sorted) {
    bool subsumed = false;
    // With the shortest clauses first, a clause can only be subsumed by one already kept, so a
    // single pass is enough: {p} removes a later {p, q}.
    for (const Cube& k : kept) subsumed = subsumed || subsumes(k, c);
    if (!subsumed) kept.push_back(c);
  }
  out->insert(out->end(), kept.begin(), kept.end());
  return true;
}

Stats ParamIC3::get_stats() {
  Stats s = IC3::get_stats();
  s.emplace_back("num_bad_regions", std::to_string(num_bad_regions));
  return s;
}

int ParamIC3::prove() {
  // The sub-engines of a layered run have layering switched off, so they take this branch and the
  // layering does not nest.
  if (!monotonic() || opts.paramic3_monotonic_layering == 0) return IC3::prove();
  return prove_layered();
}

void ParamIC3::compute_current_prob() {
  throw Prover::error("probability estimation requires decision-diagram support");
}

void ParamIC3::get_invariant_clauses(Rows* out) {
  const int k = opts.ic3_unroll;
  opts.ic3_unroll = 0;
  struct Restore {
    int& v;
    int k;
    ~Restore() { v = k; }
  } restore{opts.ic3_unroll, k};
  // Names the base class explicitly, because the override in this class returns the blocking
  // clauses rather than the inductive invariant. The unrolling depth is zero only for the duration
  // of this call.
  IC3::get_final_invariant(out);
}

// Adds the counters of a finished or interrupted layer before its engine is replaced; calling it
// twice for one engine would count its work twice.
void ParamIC3::update_stats(const ParamIC3& sub) {
  Statistics& t = stats;
  const Statistics& f = sub.stats;
  t.num_solve_calls += f.num_solve_calls;
  t.num_solve_sat_calls += f.num_solve_sat_calls;
  t.num_solve_unsat_calls += f.num_solve_unsat_calls;
  t.num_solve_approx_calls += f.num_solve_approx_calls;
  t.num_solve_approx_unsat_calls += f.num_solve_approx_unsat_calls;
  t.num_solve_conflicts += f.num_solve_conflicts;
  t.num_solve_decisions += f.num_solve_decisions;
  t.num_solve_propagations += f.num_solve_propagations;
  t.num_added_cubes += f.num_added_cubes;
  t.num_subsumed_cubes += f.num_subsumed_cubes;
  t.num_mic_down_calls += f.num_mic_down_calls;
  t.num_mic_down_good += f.num_mic_down_good;
  t.num_mic_up_calls += f.num_mic_up_calls;
  t.num_mic_up_good += f.num_mic_up_good;
  t.num_mic_abort += f.num_mic_abort;
  t.num_added_ctgs += f.num_added_ctgs;
  t.num_gc_frame += f.num_gc_frame;
  t.num_reset += f.num_reset;
  t.num_try_blocking += f.num_try_blocking;
  t.get_bad_cube_time += f.get_bad_cube_time;
  t.rec_block_cube_time += f.rec_block_cube_time;
  t.propagate_forward_time += f.propagate_forward_time;
  t.generalize_model_time += f.generalize_model_time;
  t.generalize_and_push_time += f.generalize_and_push_time;
  t.mic_up_time += f.mic_up_time;
  t.ctg_time += f.ctg_time;
  t.try_blocking_time += f.try_blocking_time;
  t.reset_time += f.reset_time;
  t.clausify_time += f.clausify_time;
  t.preprocess_time += f.preprocess_time;
  t.solve_time += f.solve_time;
  t.solve_sat_time += f.solve_sat_time;
  t.solve_unsat_time += f.solve_unsat_time;
  t.prove_time += f.prove_time;
  num_bad_regions += sub.num_bad_regions;
}

// A layer's invariant was proved under its cardinality bound only, so it
// need not hold once more parameters may be false. The largest subset of its
// clauses that holds initially and is inductive on the model as it stands
// (the regions found so far in its constraint) holds in every reachable
// state of every later layer: it seeds the next layer, and when it implies
// the property no valuation is left to find.
bool ParamIC3::invariant_is_ok(ParamIC3& sub, Rows& out) {
  out.clear();
  // In the other layering modes a plain IC3 run on the narrowed model decides, and out stays
  // empty, so nothing is carried over.
  if (opts.paramic3_monotonic_layering != 1) {
    Options o(opts);
    IC3 check(o, model, prop_idx);
    return check.prove() == 1;
  }
  Rows clauses;
  sub.get_invariant_clauses(&clauses);
  const literal constraint = model->constraint();
  const bool constrained = constraint != model->aigmgr()->aig_true();
  auto make_solver = [&](IC3Solver& s) {
    s.sat = sat_factory->new_satsolver(false);
    s.sat->set_random_seed(opts.seed);
    s.cnf = new CnfConv(model->aigmgr(), s.sat, false, false);
    if (constrained) s.sat->add_clause({clausify_frozen(s, constraint)});
  };
  auto negated_at = [&](IC3Solver& s, const Cube& clause, int frame) {
    // Appends to assumps without clearing it, so the caller has to set up the list first. The
    // clause {p, q} is negated by assuming both not p and not q.
    for (literal l : clause) assumps.push_back(-clausify_frozen(s, unroll.unroll(l, frame)));
  };
  std::vector<bool> kept(clauses.size(), true);
  {
    IC3Solver init;
    make_solver(init);
    struct Release {
      IC3Solver& s;
      ~Release() { s.release(); }
    } release{init};
    send_init(init, 0);
    for (size_t i = 0; i < clauses.size(); ++i) {
      assumps.clear();
      negated_at(init, clauses[i], 0);
      kept[i] = !solve(init, false, false);
    }
  }
  IC3Solver step;
  make_solver(step);
  struct Release {
    IC3Solver& s;
    ~Release() { s.release(); }
  } release{step};
  // Clause i holds in the present state under its own label.
  std::vector<SatLit> labels;
  for (const Cube& clause : clauses) {
    labels.push_back(new_frozen_var(step));
    std::vector<SatLit> c{-labels.back()};
    for (literal l : clause) c.push_back(clausify_frozen(step, l));
    step.sat->add_clause(c);
  }
  auto assume_kept = [&] {
    assumps.clear();
    for (size_t j = 0; j < clauses.size(); ++j)
      if (kept[j]) assumps.push_back(labels[j]);
  };
  // Dropping a clause weakens the premise the others were tested under, so passes repeat until one
  // drops nothing. If A is inductive only together with B, losing B late in one pass makes A fail
  // in the next.
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (size_t i = 0; i < clauses.size(); ++i) {
      if (!kept[i]) continue;
      assume_kept();
      negated_at(step, clauses[i], 1);
      if (!solve(step, false, false)) continue;
      kept[i] = false;
      dropped = true;
    }
  }
  for (size_t i = 0; i < clauses.size(); ++i)
    if (kept[i]) out.push_back(clauses[i]);
  assume_kept();
  assumps.push_back(-clausify_frozen(step, prop_aig()));
  // Unsatisfiable means the kept clauses and the constraint imply the property, so no later layer
  // can find a violation.
  return !solve(step, false, false);
}

int ParamIC3::prove_layered() {
  sat_factory = SatSolverFactory::get(opts.solver);
  // The blocking clauses of finished layers narrow the model's constraint
  // for the later layers; the model gets its own back however the loop
  // ends.
  struct RestoreConstraint {
    Model* m;
    literal c;
    ~RestoreConstraint() { m->set_aiger_constraint(c); }
  } restore{model, model->constraint()};
  AigManager& mgr = *model->aigmgr();
  Rows carried;
  int result = 1;
  std::unique_ptr<ParamIC3> sub;
  for (;;) {
    Options o(opts);
    o.paramic3_monotonic_layering = 0;
    o.paramic3_monotonic_atmost = layer_bound;
    sub.reset(new ParamIC3(o, model, prop_idx));
    // Only tested for null: it marks the engine as a layer, which makes it return its clauses
    // unsorted and unreduced.
    sub->layer_parent = &regions;
    if (opts.paramic3_monotonic_layering == 1) sub->set_initial_clauses(carried);
    sub->region_callback = region_callback;
    int r;
    try {
      r = sub->prove();
    } catch (const Interrupted&) {
      update_stats(*sub);
      if (verbosity) std::printf("interrupted by callback function\n");
      // The result stays 1 and regions holds the clauses of the finished layers; those of the
      // interrupted layer are not taken over.
      break;
    }
    update_stats(*sub);
    if (r != 1) {
      result = r;
      break;
    }
    carried.clear();
    Rows found;
    sub->get_final_invariant(&found);
    for (const Cube& clause : found) {
      regions.push_back(clause);
      literal t = mgr.aig_false();
      // Builds the disjunction from AND nodes, starting from false: for {p, q} the result is not
      // (not p and not q).
      for (literal l : clause)
        t = AigManager::aig_not(mgr.aig_and(AigManager::aig_not(t), AigManager::aig_not(l)));
      model->add_aiger_constraint(t);
    }
    if (region_callback && !(*region_callback)(layer_bound)) {
      if (verbosity) std::printf("interrupted by callback function\n");
      break;
    }
    // A limit of 3 runs the bounds 1, 2 and 3. A negative limit never matches here, so the run
    // goes from 0 until one of the two tests below ends it.
    if (layer_bound == opts.paramic3_monotonic_atmost) break;
    if (invariant_is_ok(*sub, carried)) break;
    // A layer that allows every parameter false covers all valuations:
    // nothing further could be found.
    if (layer_bound >= int(params.size())) break;
    ++layer_bound;
    if (!opts.paramic3_params_prob.empty()) compute_current_prob();
  }
  sub.reset();
  if (!opts.paramic3_params_prob.empty() && verbosity) compute_current_prob();
  return result;
}

}  // namespace quorvex
