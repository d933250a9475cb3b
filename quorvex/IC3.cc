/*
 * Decides a safety or liveness property by blocking bad cubes in a growing sequence of frames and
 * pushing blocked cubes forward. prove() runs initialize(), then alternates between
 * rec_block_cube() while the last frame holds a bad state and propagate_blocked_cubes() once it
 * does not. The solvers vector is shared by these steps and its order matters: the initial-state
 * solver is first, the property solver last, the frame solvers lie between. A blocked cube is
 * stored in one frame but counts for the lower ones too. For liveness, a counterexample leads to
 * extend_k_liveness(), after which the search may resume on the same frames.
 */
#include "quorvex/IC3.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_set>

#include "quorvex/Bmc.h"
#include "quorvex/CnfConv.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

// --- k-liveness counter -----------------------------------------------------

void KLivenessCounter::init(Model*, literal lit) {
  k = 0;
  signal = lit;
  latches.clear();
}

// Makes the signal forgive one more failure by or-ing it with a latch that drops after the first
// one. If the signal is false at steps 3 and 5, v is true up to step 3 and false from step 4 on,
// so the new signal fails at step 5 only.
literal KLivenessCounter::increment(Model* model) {
  AigManager& m = *model->aigmgr();
  ++k;
  const literal v = m.aig_var(model->next_var_index()++);
  // Stays true while the signal held at every step so far.
  model->add_aiger_latch(v, m.aig_true(), m.aig_and(signal, v));
  latches.push_back(v);
  // Overwritten last, because the latch's next value above has to read the old signal.
  signal = AigManager::aig_not(m.aig_and(AigManager::aig_not(signal), AigManager::aig_not(v)));
  return v;
}

AigMap KLivenessCounter::getsubst(Model* model, unsigned j) const {
  AigManager& m = *model->aigmgr();
  AigMap subst;
  for (size_t i = 0; i < latches.size(); ++i)
    subst[m.aig_var(aig_var_index(latches[i]))] = i < std::min(j, k) ? m.aig_false() : m.aig_true();
  return subst;
}

// --- construction -------------------------------------------------------------

IC3::Timer::Timer(double& t) : total(t), start(get_cpu_time_sec()) {}

IC3::Timer::~Timer() {
  add_cpu_time_since(total, start);
}

IC3::IC3(const Options& o, Model* m, uint64_t idx)
    : opts(o),
      model(m),
      prop_idx(idx),
      sat_factory(nullptr),
      rng(uint32_t(o.seed)),
      unroll(m, false),
      depth(0),
      gc_frames(true),
      cubegen(true),
      cube_meets_init(false),
      prop_lit(0),
      constraint_lit(0),
      klive_preset(false),
      klive_bmc(nullptr),
      klive_bmc_model(nullptr),
      block_passes(0),
      reset_threshold(0),
      cex_ready(false),
      cex_loop(-2),
      verbosity(o.verbosity),
      coi(m),
      search_bound_cb(nullptr) {}

IC3::~IC3() {
  delete klive_bmc;
  delete klive_bmc_model;
  for (IC3Solver& s : solvers) s.release();
}

Property::kind IC3::prop_kind() const {
  return model->properties()[prop_idx].get_kind();
}

// For liveness this is the current counter signal, so a result fetched before extend_k_liveness()
// is outdated after it.
literal IC3::prop_aig() const {
  if (prop_kind() == Property::SAFETY) return model->properties()[prop_idx].get_literal();
  return klive.signal;
}

bool IC3::set_initial_clauses(const Rows& clauses) {
  // The clauses may come from another copy of the model: variables are
  // matched by index. A clause over anything but latches cannot be a frame
  // clause; leaving it out only weakens what the prover starts from.
  AigManager& m = *model->aigmgr();
  for (const std::vector<literal>& clause : clauses) {
    Cube cube;
    bool latches_only = true;
    for (literal l : clause) {
      const literal v = m.aig_var(aig_var_index(l));
      latches_only = latches_only && model->is_statevar(v);
      // The cube is the negated clause: (a or not b) becomes {not a, b}.
      cube.push_back(aig_sign(l) ? v : AigManager::aig_not(v));
    }
    if (!latches_only) continue;
    std::sort(cube.begin(), cube.end(), cube_lt());
    // Kept aside until prove() has opened its second frame and files them there.
    initial_cubes.push_back(cube);
  }
  return true;
}

void IC3::initialize() {
  sat_factory = SatSolverFactory::get(opts.solver);
  if (!sat_factory) throw error("unknown SAT solver `" + opts.solver + "'");
  const bool liveness = prop_kind() == Property::LIVENESS;
  if (liveness && !klive_preset) klive.init(model, model->properties()[prop_idx].get_literal());

  solvers.emplace_back();
  IC3Solver& init = solvers.back();
  init.init(model, sat_factory, opts);
  send_statevars(init);
  send_constraint(init, 0, nullptr, 0);
  send_init(init, 0);
  init.cnf->gc();

  // This may reallocate the vector, so the reference init must not be used from here on.
  solvers.emplace_back();
  IC3Solver& prop = solvers.back();
  prop.init(model, sat_factory, opts);
  send_statevars(prop);
  send_inputvars(prop);
  finish_prop_solver(prop);
  reset_threshold = prop.sat->reset_frequency();
  // A negative option keeps the solver's own frequency; 0 turns resets off in rec_block_cube().
  if (opts.ic3_sat_reset >= 0) reset_threshold = uint64_t(opts.ic3_sat_reset);

  const std::vector<literal>& sv = model->statevars();
  const float n = float(sv.size());
  // Starting values fall with the latch order: four latches get 0.75, 0.5, 0.25 and 0. Filed cubes
  // change activity by whole units, so these fractions only break ties.
  for (size_t i = 0; i < sv.size(); ++i) activity[sv[i]] = (n - 1 - float(i)) / n;

  cex_ready = false;
  if (opts.ic3_klive_bmc && !klive_bmc) {
    Options bo(opts);
    bo.verbosity = 0;
    bo.maxdepth = 0;
    bo.bmc_mindepth = 0;
    bo.bmc_incr_unroll = false;
    klive_bmc_model = new Model(nullptr);
    model->copy_to(*klive_bmc_model);
    klive_bmc = new BMC(bo, klive_bmc_model, prop_idx);
  }
  cubegen = opts.ic3_cubegen;
  // A bad state is one from which the property fails within the unrolling,
  // so its cube needs every latch the property reads over those steps.
  if (!cubegen && !liveness) coi.init(prop_aig(), opts.ic3_unroll);
  // Cubes leave out the latches the circuit's file does not have (the flags
  // folding a justice property's literals into one) unless the property
  // depends on them. Such a latch, though no safety property reads it, could
  // stay in a cube as the literal that keeps it clear of the initial states;
  // the invariant then named a variable the file has no clause for, and
  // written without it, it no longer held in the initial states.
  in_cone.clear();
  if (!liveness) {
    in_cone.assign(size_t(std::max(model->next_var_index(), 1)), 0);
    for (size_t i = 0; i < in_cone.size() && i <= size_t(model->aiger_maxvar()); ++i)
      in_cone[i] = 1;
    // Walks backwards from the property and the constraint, through each latch into its next-state
    // function, so the cone covers later steps too. Signs are stripped so that a node is visited
    // once for both polarities.
    std::vector<literal> stack{aig_plain(prop_aig()), aig_plain(model->constraint())};
    std::unordered_set<literal> seen;
    while (!stack.empty()) {
      const literal n = stack.back();
      stack.pop_back();
      if (!seen.insert(n).second) continue;
      if (model->is_statevar(n)) {
        const int i = aig_var_index(n);
        if (i >= 0 && size_t(i) < in_cone.size()) in_cone[size_t(i)] = 1;
        stack.push_back(aig_plain(model->next_value(n)));
      } else if (aig_is_and(n)) {
        stack.push_back(aig_plain(aig_node(n)->left));
        stack.push_back(aig_plain(aig_node(n)->right));
      }
    }
  }
  var_marks.assign(size_t(std::max(model->next_var_index() - 1, 0)), 0);
  const_init.assign(var_marks.size(), 2);
  const AigManager& m = *model->aigmgr();
  for (literal l : model->statevars()) {
    const literal v = model->init_value(l);
    const size_t i = size_t(aig_var_index(l));
    if (i >= const_init.size()) const_init.resize(i + 1, 2);
    if (v == m.aig_false()) const_init[i] = 0;
    if (v == m.aig_true()) const_init[i] = 1;
  }
}

// --- main loop ----------------------------------------------------------------

int IC3::prove() {
  // The result is 0 for a violated property, 1 for a proved one and 2 when a bound stopped the
  // search.
  Timer timer(stats.prove_time);
  initialize();
  const Property::kind kind = prop_kind();
  const int K = opts.ic3_unroll;
  new_frame();
  // Under k-liveness a failure in the initial states may be just one event more than the counter
  // allows, so the check is repeated after each added latch.
  while (!check_init()) {
    if (kind == Property::LIVENESS) {
      const int r = extend_k_liveness();
      if (r > 0) continue;
      if (r < 0) return 2;
    }
    if (verbosity >= 2) std::printf("property violated by initial states\n");
    return 0;
  }
  if (search_bound_cb) (*search_bound_cb)(K);
  new_frame();
  for (const Cube& c : initial_cubes) add_frame_clause(depth, FrameCube(c));

  const int verdict = 2;
  for (;;) {
    if (opts.maxdepth != 0 && depth > uint64_t(int64_t(opts.maxdepth))) return verdict;
    Cube bad;
    if (get_bad_cube(bad)) {
      if (verbosity >= 3)
        std::printf("got bad cube of size %zu at depth %llu\n", bad.size(),
                    (unsigned long long)depth);
      // False means that a chain from the initial states exists. For liveness this only shows that
      // the property literal can be false more than k times, not that it is violated.
      if (rec_block_cube(bad, depth)) continue;
      if (kind != Property::LIVENESS) return 0;
      const int r = extend_k_liveness();
      if (r == 0) return 0;
      if (r < 0) return 2;
      continue;
    }
    if (verbosity >= 3) std::printf("current frame satisfies the property, propagate forward\n");
    block_passes = 0;
    if (search_bound_cb) (*search_bound_cb)(int(K + int64_t(depth)));
    new_frame();
    const bool fixpoint = propagate_blocked_cubes();
    print_frames(int(frames.size() - 1));
    if (fixpoint) {
      cex.clear();
      return 1;
    }
  }
}

// Works off cubes that must be shown unreachable at their level. An obligation that cannot be
// blocked stays queued while a predecessor is tried one level down, and is retried later with the
// clauses learnt in between. The two vectors own the obligations and predecessor cubes until
// return, because popped obligations are still reached through next when a trace is built. The
// caller's cube must outlive the call.
bool IC3::rec_block_cube(const Cube& cube, uint64_t level) {
  Timer timer(stats.rec_block_cube_time);
  std::vector<std::unique_ptr<ProofObligation>> obligations;
  std::vector<std::unique_ptr<Cube>> cubes;
  ProofObligationQueue queue;
  obligations.emplace_back(new ProofObligation(&cube, int(level), 1, nullptr));
  queue.push(obligations.back().get());
  int seq = 2;
  bool first = true;
  for (;;) {
    if (block_passes++ == 200) {
      block_passes = 0;
      print_frames(0);
    }
    if (reset_threshold != 0) {
      for (uint64_t i = 0; i < depth; ++i) {
        IC3Solver& s = frame_solver(i);
        if (s.garbage >= reset_threshold) reset_trans_solver(s, i);
      }
    }
    if (is_cex(queue)) {
      if (verbosity >= 2) std::printf("found counterexample\n");
      if (!cex_ready) {
        cex.clear();
        // The top obligation gives the start state and its inputs, and each next link adds the
        // inputs of one further step. A chain of three yields three rows, the last one empty
        // because the bad cube was queued without inputs.
        const ProofObligation* o = queue.top();
        cex.push_back(*o->cube);
        cex.back().insert(cex.back().end(), o->inputs.begin(), o->inputs.end());
        for (o = o->next; o; o = o->next) cex.push_back(o->inputs);
      }
      return false;
    }
    if (queue.empty()) return true;
    ProofObligation* s = queue.top();
    // Clauses filed since an obligation was queued may already cover it, which saves a solver
    // call. On the first pass nothing has been filed yet.
    if (!first && is_blocked(*s->cube, uint64_t(s->level))) {
      if (verbosity >= 3)
        std::printf("cube of size %zu at depth %d is already blocked, dequeuing\n", s->cube->size(),
                    s->level);
      queue.pop();
      if (queue.empty()) return true;
      continue;
    }
    Cube out, inputs;
    int out_level = 0;
    if (try_blocking(*s->cube, uint64_t(s->level), &out, out_level, true, &inputs)) {
      queue.pop();
      generalize_and_push_forward(out, out_level);
      add_blocked_cube(out, uint64_t(out_level));
      if (!opts.ic3_stack && uint64_t(s->level) < depth) {
        // The same states may still be reachable in more steps, so a cube blocked at level 2 with
        // depth 4 is queued again at level 3. It takes over s->next, not s, because it stands for
        // the same step of the chain.
        obligations.emplace_back(new ProofObligation(s->cube, s->level + 1, seq++, s->next));
        obligations.back()->inputs = s->inputs;
        queue.push(obligations.back().get());
      }
    } else if (cube_meets_init) {
      // The obligation's states reach the bad ones and some is initial: the
      // chain from it is a counterexample, taken as one from the first
      // frame.
      obligations.emplace_back(new ProofObligation(s->cube, 0, seq++, s->next));
      obligations.back()->inputs = s->inputs;
      queue.push(obligations.back().get());
    } else {
      if (verbosity >= 3)
        std::printf("enqueuing proof obligation for cube of size %zu at depth %d\n", out.size(),
                    s->level - 1);
      // s stays queued. The predecessor has a lower level and so comes out first.
      cubes.emplace_back(new Cube(std::move(out)));
      obligations.emplace_back(new ProofObligation(cubes.back().get(), s->level - 1, seq++, s));
      obligations.back()->inputs = std::move(inputs);
      queue.push(obligations.back().get());
    }
    first = false;
    if (queue.empty()) return true;
  }
}

// Moves cubes that also hold one frame later. Filing a cube higher up deactivates its old copy, so
// a frame a left without active cubes stands for the same states as frame a + 1, which is the
// fixpoint. With depth 3 it tries a = 1, then a = 2.
bool IC3::propagate_blocked_cubes() {
  Timer timer(stats.propagate_forward_time);
  if (verbosity >= 3) std::printf("forward propagation\n");
  if (depth < 2) return false;
  for (uint64_t a = 1;; ++a) {
    std::vector<std::pair<Cube, int>> kept;
    // Filing below may compact the frame; work on the cubes as they are now.
    const std::vector<FrameCube> frame = frames[a];
    for (const FrameCube& fc : frame) {
      if (!fc.active) continue;
      Cube out;
      int level = 0;
      if (try_blocking(fc.cube, a + 1, &out, level, false, nullptr))
        kept.emplace_back(std::move(out), level);
    }
    if (!kept.empty()) {
      if (verbosity >= 3)
        std::printf("propagating %zu/%zu cubes from %llu to %llu\n", kept.size(), frame.size(),
                    (unsigned long long)a, (unsigned long long)(a + 1));
      for (const auto& [c, level] : kept) add_blocked_cube(c, uint64_t(level));
    }
    if (num_inactive[a] >= frames[a].size()) return true;
    if (a + 1 >= depth) return false;
  }
}

// The new clause holds in the lower frames as well, so longer cubes there that contain it are
// redundant and switched off. A cube subsumes itself, which is how propagation gets rid of the
// copy left behind. The new cube is appended last, or the scan would deactivate it at once.
void IC3::add_blocked_cube(const Cube& cube, uint64_t level) {
  const FrameCube fc(cube);
  for (uint64_t i = 1; i <= level; ++i) {
    for (FrameCube& c : frames[i]) {
      if (!c.active || !fc.subsumes(c)) continue;
      ++stats.num_subsumed_cubes;
      c.active = false;
      ++num_inactive[i];
      for (uint64_t k = i; k < frames.size(); ++k) ++solvers[frame_solver_index(k)].garbage;
      for (literal l : c.cube) activity[aig_plain(l)] -= 1.0f;
    }
    // Compacts once half the frame is inactive, such as 3 cubes of 6, and only after the scan,
    // whose references it would invalidate.
    if (gc_frames && 2 * num_inactive[i] >= frames[i].size()) gc_frame(i);
  }
  add_frame_clause(level, fc);
  ++stats.num_added_cubes;
}

void IC3::add_frame_clause(uint64_t level, const FrameCube& fc) {
  frames[level].push_back(fc);
  // Frame solvers only. The clause is guarded by its level's label and binds only in queries that
  // assume it; solvers that start above the level do not need it.
  for (size_t j = 1; j + 1 < solvers.size(); ++j) {
    IC3Solver& s = solvers[j];
    if (s.first_frame <= level) add_cube_as_clause(s, fc.cube, -s.labels[level]);
  }
  if (level == depth) {
    IC3Solver& p = solvers.back();
    add_cube_as_clause(p, fc.cube, -p.labels.back());
  }
  // Undone in add_blocked_cube(), so activity follows the number of active cubes that mention the
  // variable in either sign.
  for (literal l : fc.cube) activity[aig_plain(l)] += 1.0f;
}

void IC3::gc_frame(uint64_t level) {
  ++stats.num_gc_frame;
  std::vector<FrameCube>& f = frames[level];
  f.erase(std::remove_if(f.begin(), f.end(), [](const FrameCube& c) { return !c.active; }),
          f.end());
  num_inactive[level] = 0;
}

// Scans upwards because a clause filed at frame 4 also holds in frame 2. The test is purely
// syntactic: false does not mean that the states are reachable.
bool IC3::is_blocked(const Cube& cube, uint64_t level) const {
  const FrameCube fc(cube);
  for (uint64_t i = level; i <= depth; ++i)
    for (const FrameCube& c : frames[i])
      if (c.active && c.subsumes(fc)) return true;
  return false;
}

void IC3::generalize_and_push_forward(Cube& cube, int& level) {
  Timer timer(stats.generalize_and_push_time);
  if (!opts.ic3_indgen_mic) {
    generalize_iter(cube, level);
  } else {
    // The copy is filed before the original cube is shrunk a second way. That pass then starts
    // from the level the copy reached, with the copy's clause already in the frames to support it.
    if (opts.ic3_indgen_mic_iter) {
      Cube copy = cube;
      generalize_iter(copy, level);
      push_forward(copy, level);
      add_blocked_cube(copy, uint64_t(level));
    }
    generalize_mic(cube, level, 0);
  }
  push_forward(cube, level);
}

void IC3::print_frames(int label) {
  if (verbosity < 1) return;
  if (label != 0)
    std::printf("%4d :", label);
  else
    std::printf(" ... :");
  for (uint64_t i = 1; i <= depth && i < frames.size(); ++i)
    std::printf(" %llu", (unsigned long long)(frames[i].size() - num_inactive[i]));
  if (prop_kind() == Property::LIVENESS) std::printf(" (%u)", klive.k);
  print_frames_extra();
  std::printf("\n");
  std::fflush(stdout);
}

// --- k-liveness -----------------------------------------------------------------

bool IC3::is_liveness_cex() {
  if (!opts.ic3_klive_bmc || !klive_bmc) return false;
  // Brings the lasso search up to the bound IC3 has covered. The search object persists, so a
  // later call goes on from the bound reached.
  const int bound = opts.ic3_unroll + int(depth);
  while (klive_bmc->bound < bound) {
    if (klive_bmc->prove_step() != 0) continue;
    Rows rows;
    cex_loop = klive_bmc->get_counterexample_trace(&rows);
    // Back from the copy to this model's literals, by variable index.
    AigManager& m = *model->aigmgr();
    cex.clear();
    for (const std::vector<literal>& row : rows) {
      cex.emplace_back();
      for (literal l : row) cex.back().push_back(m.aig_var(aig_var_index(l)) ^ (l & 1));
    }
    cex_ready = true;
    return true;
  }
  return false;
}

// Returns 0 for a real lasso, -1 when the limit on k is reached, and 1 once the model and the
// solvers carry one more counter latch.
int IC3::extend_k_liveness() {
  if (is_liveness_cex()) {
    if (verbosity >= 2)
      std::printf("found lasso-shape cex for liveness property %llu\n",
                  (unsigned long long)prop_idx);
    return 0;
  }
  cex_ready = false;
  if (opts.ic3_klive_max > 0 && klive.k >= unsigned(opts.ic3_klive_max)) {
    if (verbosity >= 2)
      std::printf("reached bound on k counter for liveness property %llu: %d\n",
                  (unsigned long long)prop_idx, opts.ic3_klive_max);
    return -1;
  }
  if (verbosity >= 3)
    std::printf("extending k counter for liveness property %llu to %u\n",
                (unsigned long long)prop_idx, klive.k + 1);
  const literal v = klive.increment(model);
  const literal init = model->init_formula(v);
  // Existing solvers must learn the latch: its variable everywhere, its next value in the frame
  // solvers, its initial value where frame 0 is served. The initial-state solver takes that value
  // unconditionally, the others under frame 0's label. The frames are kept, since the latch only
  // observes the circuit and blocked cubes stay unreachable.
  for (size_t j = 0; j < solvers.size(); ++j) {
    IC3Solver& s = solvers[j];
    clausify_frozen(s, v);
    const bool frame_solver = j > 0 && j + 1 < solvers.size();
    if (frame_solver) clausify_frozen(s, model->next_value(v));
    if (s.first_frame != 0 || j + 1 == solvers.size()) continue;
    std::vector<SatLit> clause{s.cnf->clausify(init)};
    if (j > 0) clause.push_back(-s.labels[0]);
    s.sat->add_clause(clause);
  }
  // The property solver checks the new signal from scratch.
  IC3Solver& p = solvers.back();
  p.init(model, sat_factory, opts);
  send_statevars(p);
  send_inputvars(p);
  constraint_lit = get_prop_constraint_label(p);
  send_constraint(p, opts.ic3_unroll, nullptr, constraint_lit);
  prop_lit = get_prop(p, unroll, opts.ic3_unroll, true, constraint_lit);
  p.labels.push_back(new_frozen_var(p));
  // The rebuilt solver starts without the top frame's clauses, so they are sent again under the
  // new label, which add_frame_clause() uses from now on.
  if (!frames.empty()) send_frame(p, frames[depth], p.labels.back());
  p.cnf->gc();
  return 1;
}

}  // namespace quorvex
