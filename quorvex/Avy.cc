/*
 * Decides a safety property by unrolling the model one frame deeper per round. prove() has
 * get_interpolants find the highest frame from which no bad state is reachable at the top, and
 * hands the interpolants to AvyIC3::mksafe, which blocks the states outside them and writes the
 * resulting cubes back into frames. unroll_frames then asserts new cubes in the solver before the
 * next query. Cubes are in delta form: one stored in frame i is blocked in frames 1 to i. The
 * vectors frames, asserted, groups and acts share the frame index and grow together in new_frame.
 */
#include "quorvex/Avy.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "quorvex/CnfConv.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

namespace {

// The transition relation of the latches of the circuit's file and of those
// the bad states and the constraint depend on (closed under their
// next-state functions): the latches the IC3 cubes may name (see
// IC3::initialize). Interpolants over the whole relation may name the
// others, such as the flags that fold a justice property's literals into
// one: a bad cube of such an interpolant's frame then takes in states
// inside it, blocking it fails, and the frame left empty passed for a
// proof.
literal cone_trans(Model& model, literal bad) {
  AigManager& m = *model.aigmgr();
  std::unordered_set<literal> seen, in_cone;
  std::vector<literal> stack{aig_plain(bad), aig_plain(model.constraint())};
  while (!stack.empty()) {
    const literal n = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    if (model.is_statevar(n)) {
      in_cone.insert(n);
      stack.push_back(aig_plain(model.next_value(n)));
    } else if (aig_is_and(n)) {
      stack.push_back(aig_plain(aig_node(n)->left));
      stack.push_back(aig_plain(aig_node(n)->right));
    }
  }
  literal t = model.constraint();
  // A latch numbered above aiger_maxvar and outside the cone gets no equation, so its next value
  // is free. Neither the bad states nor the constraint depend on it, even through other latches.
  for (literal s : model.statevars())
    if (aig_var_index(s) <= model.aiger_maxvar() || in_cone.count(s))
      t = m.aig_and(t, m.aig_iff(model.next(s), model.next_value(s)));
  return t;
}

// Changes a copy, so the engine's own options keep their values. The inner IC3 is one verbosity
// level quieter: 3 becomes 2, and 0 stays 0.
Options avy_ic3_options(const Options& o) {
  Options c(o);
  c.ic3_unroll = 0;
  c.ic3_max_solvers = 1;
  if (c.verbosity > 0) --c.verbosity;
  return c;
}

}  // namespace

// --- the IC3 side --------------------------------------------------------------

AvyIC3::AvyIC3(const Options& o, Model* m, uint64_t idx) : IC3(avy_ic3_options(o), m, idx) {}

// Builds the states of frame k as an AIG over the present latches. Above 0 it conjoins the negated
// active cubes of frames k and up: with {x, y} stored in frame 3, frame(2) and frame(3) exclude x
// & y, while frame(4) does not. Without such cubes the result is true.
literal AvyIC3::frame(int k) {
  AigManager& m = *model->aigmgr();
  if (k == 0) {
    // The initial states over the latches the cubes may name, for the same
    // reason: a bad cube must lie outside them by its own literals.
    literal r = model->constraint();
    for (literal s : model->statevars()) {
      const size_t i = size_t(aig_var_index(s));
      if (i >= in_cone.size() || in_cone[i]) r = m.aig_and(r, m.aig_iff(s, model->init_value(s)));
    }
    return r;
  }
  literal f = m.aig_true();
  for (size_t i = size_t(k); i < frames.size(); ++i)
    for (const FrameCube& fc : frames[i]) {
      if (!fc.active) continue;
      literal c = m.aig_true();
      for (literal l : fc.cube) c = m.aig_and(c, l);
      f = m.aig_and(f, AigManager::aig_not(c));
    }
  return f;
}

// Rebuilds the last solver for frame a, which must be at least 1. The property becomes d: a state
// is acceptable if it lies in frame a - 1 or in itps[a - 1], the interpolant standing at frame a.
// mksafe repeats this per frame because d changes with a and with the cubes blocked so far.
void AvyIC3::reset_prop_solver(int a, const std::vector<literal>& itps) {
  AigManager& m = *model->aigmgr();
  const literal d = m.aig_or(frame(a - 1), itps[size_t(a - 1)]);
  IC3Solver& s = solvers.back();
  s.init(model, sat_factory, opts);
  send_statevars(s);
  send_inputvars(s);
  // Under a label, as in the base's own property solver: the bad cube's
  // generalisation then keeps it inside the constraint. Asserted plainly,
  // it let the cube take in states outside the constraint, which the
  // constrained runs can still reach as their last step; blocking them
  // failed, and the frames went on without the cube.
  constraint_lit = get_prop_constraint_label(s);
  send_constraint(s, 0, nullptr, constraint_lit);
  prop_lit = clausify_frozen(s, unroll.unroll(d, 0));
  // One label is enough for all these cubes: frame a is the conjunction of the stored frames a and
  // up, so they are switched on together.
  s.labels.assign(1, new_frozen_var(s));
  for (size_t k = size_t(a); k < frames.size(); ++k) send_frame(s, frames[k], s.labels.back());
  s.cnf->gc();
  depth = uint64_t(a);
  // The bad states are now those outside d: their cubes need the latches d
  // reads, not only the property's.
  if (!cubegen) coi.init(d);
}

void AvyIC3::strengthen(int a, int last) {
  Timer timer(stats.propagate_forward_time);
  if (verbosity >= 2) std::printf("forward propagation\n");
  depth = uint64_t(last);
  for (int l = a; l < last; ++l) {
    // Successes are gathered first because adding cubes may change the frame being walked. What
    // gets added is the core and level from try_blocking, not the stored cube and l + 1.
    std::vector<std::pair<Cube, int>> kept;
    for (const FrameCube& fc : frames[size_t(l)]) {
      if (!fc.active) continue;
      Cube core;
      int level = 0;
      if (try_blocking(fc.cube, uint64_t(l + 1), &core, level, false, nullptr))
        kept.emplace_back(std::move(core), level);
    }
    if (kept.empty()) continue;
    if (verbosity >= 2)
      std::printf("propagating %zu/%zu cubes from %d to %d\n", kept.size(),
                  frames[size_t(l)].size(), l, l + 1);
    for (const auto& [cube, level] : kept) add_blocked_cube(cube, uint64_t(level));
  }
}

// Gives the IC3 side as many frames as fr, blocks the states outside the interpolants in each
// frame above idx, then copies the active cubes back to fr. With n = 4 and idx = 1, frames 2 and 3
// are treated, using itps[1] and itps[2]; with idx = n - 1 none is. Frame 0 stands for the initial
// states and is not rewritten.
bool AvyIC3::mksafe(Frames& fr, int idx, const std::vector<literal>& itps) {
  const int n = int(fr.size());
  for (int i = int(frames.size()); i < n; ++i) {
    new_frame();
    depth = 0;
    for (const Cube& c : fr[size_t(i)]) add_frame_clause(uint64_t(i), FrameCube(c));
  }
  bool ok = true;
  for (int a = idx + 1; a <= n - 1; ++a) {
    reset_prop_solver(a, itps);
    Cube bad;
    while (get_bad_cube(bad)) {
      if (!rec_block_cube(bad, uint64_t(a))) {
        ok = false;
        break;
      }
    }
    strengthen(a, n - 1);
  }
  for (int j = 1; j < n; ++j) {
    fr[size_t(j)].clear();
    for (const FrameCube& fc : frames[size_t(j)])
      if (fc.active) fr[size_t(j)].push_back(fc.cube);
  }
  return ok;
}

// --- the engine ------------------------------------------------------------------

Avy::Avy(const Options& o, Model* m, uint64_t idx)
    : ItpEngine(o, m, idx, false), depth(0), ic3_time(0) {
  reset_itp_solver();
}

bool Avy::init_has_inputs() const {
  std::vector<literal> stack{aig_plain(init)};
  std::unordered_set<literal> seen;
  while (!stack.empty()) {
    const literal n = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    if (model->is_inputvar(n)) return true;
    if (aig_is_and(n) && !model->is_statevar(n)) {
      stack.push_back(aig_plain(aig_node(n)->left));
      stack.push_back(aig_plain(aig_node(n)->right));
    }
  }
  return false;
}

bool Avy::setup_avy_init_trans() {
  if (!init) {
    init = model->init_relation();
    if (init_has_inputs()) {
      if (verbosity) std::printf("Avy does not support inputs in init\n");
      return false;
    }
  }
  if (!trans) trans = cone_trans(*model, constrained_bad(*model, prop_index));
  setup_init_trans();
  return true;
}

// Gives the new time frame its own interpolation group and an activation literal that guards its
// transition relation. A query has to satisfy the frame only if it assumes that literal, which
// lets get_interpolants bring frames in one by one.
void Avy::new_frame() {
  frames.emplace_back();
  asserted.emplace_back();
  const int g = itp_mgr->new_group();
  groups.push_back(g);
  const SatLit a = itp_solver->new_var();
  itp_mgr->set_group(a, g);
  acts.push_back(a);
  const int n = int(frames.size());
  CpuTimer t(clausify_time);
  itp_solver->add_clause({-a, itp_mgr->clausify(unroller->unroll(trans, n - 1), g)});
}

// Returns 0 for a reachable bad state, 1 for a proof and 2 for an unsupported problem. Two frames
// are opened ahead of the loop because initial_state_is_bad settles depth 0; the round at depth d
// then works on d + 1 frames.
int Avy::prove() {
  CpuTimer total(prove_time);
  if (model->properties()[prop_index].get_kind() == Property::LIVENESS) {
    if (verbosity) std::printf("Avy does not support liveness properties yet\n");
    return 2;
  }
  if (!setup_avy_init_trans()) return 2;
  if (initial_state_is_bad()) return 0;
  new_frame();
  new_frame();
  {
    CpuTimer t(clausify_time);
    // The initial states share frame 0's activation literal and group. A query that has not yet
    // assumed acts[0] can therefore start from states that are not initial, and a model of it is
    // no counterexample.
    itp_solver->add_clause({-acts[0], itp_mgr->clausify(unroller->unroll(init, 0), groups[0])});
  }
  result = 2;
  depth = 0;
  AvyIC3 ic3(options, model, prop_index);
  ic3.init();
  while (result == 2) {
    if (verbosity) {
      std::printf("%u: ", depth);
      std::fflush(stdout);
    }
    if (search_bound_callback) (*search_bound_callback)(int(depth));
    ++depth;
    const int idx = get_interpolants();
    if (idx < 0) {
      if (verbosity) std::printf("*\n");
      result = 0;
      break;
    }
    {
      CpuTimer t(ic3_time);
      ic3.mksafe(frames, idx, itps);
    }
    if (verbosity) {
      for (const auto& f : frames) std::printf("%zu ", f.size());
      std::printf("\n");
      std::fflush(stdout);
    }
    for (size_t i = 1; i < frames.size(); ++i)
      if (frames[i].empty()) result = 1;
    new_frame();
  }
  return result;
}

// Asserts each cube of frame f at time frames 1 to f, under that time frame's literal and group.
// For {x, -y} in frame 2 this gives -x1 | y1 | -acts[1] and -x2 | y2 | -acts[2]. The solver keeps
// its clauses between rounds, so asserted lets a cube already sent for f be skipped.
void Avy::unroll_frames() {
  CpuTimer t(clausify_time);
  std::vector<SatLit> clause;
  for (int f = int(frames.size()) - 1; f >= 1; --f) {
    for (const Cube& c : frames[size_t(f)]) {
      std::vector<Cube>& done = asserted[size_t(f)];
      if (std::find(done.begin(), done.end(), c) != done.end()) continue;
      done.push_back(c);
      for (int i = 1; i <= f; ++i) {
        clause.clear();
        for (literal l : c)
          clause.push_back(-itp_mgr->clausify(unroller->unroll(l, i), groups[size_t(i)]));
        clause.push_back(-acts[size_t(i)]);
        itp_solver->add_clause(clause);
      }
    }
  }
}

// Assumes frames from the top down until the query is unsatisfiable, so idx is the highest frame
// that suffices. itps then has n - 1 entries, itps[i] standing at frame i + 1: for n = 4 and idx =
// 1 they are true and the cuts after frames 1 and 2. Returns -1 if the query is still satisfiable
// with frame 0 included.
int Avy::get_interpolants() {
  const int n = int(frames.size());
  unroll_frames();
  SatLit c;
  {
    CpuTimer t(clausify_time);
    const SatLit b = itp_mgr->clausify(unroller->unroll(bad, n - 1), groups[size_t(n - 1)]);
    // The bad states move to a new top each round, so they hang on a fresh literal. Once an
    // earlier round's literal is no longer assumed, its clause does not bind.
    c = itp_solver->new_var();
    itp_mgr->set_group(c, groups[size_t(n - 1)]);
    itp_solver->add_clause({-c, b});
  }
  assumptions.assign(1, c);
  for (int idx = n - 1; idx >= 0; --idx) {
    assumptions.push_back(acts[size_t(idx)]);
    bool sat;
    {
      CpuTimer t(solve_time);
      sat = itp_solver->solve(assumptions);
    }
    if (sat) continue;
    if (verbosity) {
      std::printf("[%d] ", idx);
      std::fflush(stdout);
    }
    itps.assign(size_t(idx), model->aigmgr()->aig_true());
    // The cut after frame i has frames i + 1 ... n - 1 on its B side.
    std::vector<std::vector<int>> b_sides;
    std::vector<int> b_side;
    for (int g = n - 1; g >= idx + 1; --g) b_side.push_back(groups[size_t(g)]);
    for (int i = idx; i <= n - 2; ++i) {
      ++num_interpolants;
      b_sides.push_back(b_side);
      // The groups are listed from the top down, so dropping the last one moves frame i + 1 to the
      // A side: for n = 4 and idx = 1, {g3, g2} becomes {g3}.
      b_side.pop_back();
    }
    if (b_sides.empty()) return idx;
    CpuTimer t(itp_time);
    const std::vector<literal> cuts =
        itp_mgr->interpolants_base(itp_solver->get_unsat_proof(), b_sides, unroller.get());
    itps.insert(itps.end(), cuts.begin(), cuts.end());
    return idx;
  }
  read_frames_cex(frames.size(), groups);
  return -1;
}

// Finds the first empty frame k and writes the negated cubes of the frames above it as clauses.
// Since frame k adds no cubes itself, these clauses describe it fully.
bool Avy::get_final_invariant(Rows* out) {
  if (!cex.empty()) return false;
  size_t k = 1;
  while (k < frames.size() && !frames[k].empty()) ++k;
  for (size_t f = k + 1; f < frames.size(); ++f)
    for (const Cube& c : frames[f]) {
      out->emplace_back();
      for (literal l : c) out->back().push_back(AigManager::aig_not(l));
    }
  return true;
}

// --- self-checks -------------------------------------------------------------

bool Avy::debug_check_safe(const std::vector<literal>& r) {
  if (r.empty() || init == 0) return false;
  ItpUnroll u(model);
  AigManager& m = *u.manager();
  auto no_model = [&](literal q) { return aig_unsatisfiable(factory, &m, q); };
  if (!no_model(m.aig_and(u.unroll(init, 0), AigManager::aig_not(u.unroll(r[0], 0))))) return false;
  const literal t = u.unroll(trans, 0);
  for (size_t i = 1; i < r.size(); ++i)
    if (!no_model(
            m.aig_and(m.aig_and(u.unroll(r[i - 1], 0), t), AigManager::aig_not(u.unroll(r[i], 1)))))
      return false;
  return no_model(m.aig_and(u.unroll(r.back(), 0), u.unroll(bad, 0)));
}

bool Avy::debug_check_trace(const AvyIC3::Frames& f) {
  if (f.empty()) return true;
  if (!f[0].empty()) return false;
  AigManager& m = *model->aigmgr();
  std::vector<literal> r(f.size(), m.aig_true());
  r[0] = init;
  // Goes from the top down so that r[i] can start from r[i + 1] and add its own cubes. With a
  // single frame the loop starts at 0 and ends at once, so the unsigned index does not wrap.
  for (size_t i = f.size() - 1; i >= 1; --i) {
    literal blocked = i + 1 < f.size() ? r[i + 1] : m.aig_true();
    for (const Cube& c : f[i]) {
      literal cube = m.aig_true();
      for (literal l : c) cube = m.aig_and(cube, l);
      blocked = m.aig_and(blocked, AigManager::aig_not(cube));
    }
    r[i] = blocked;
  }
  return debug_check_safe(r);
}

// For n = 3, interpolant 0 stands at time 1: part 0 with its negation must be unsatisfiable, and
// so must parts 1 and 2 with the interpolant itself.
bool Avy::debug_check_interpolants(const std::vector<literal>& interpolants) {
  const size_t n = frames.size();
  if (init == 0 || n == 0 || interpolants.size() + 1 > n) return false;
  ItpUnroll u(model);
  AigManager& m = *u.manager();
  // What each time frame contributes to the unrolling: its transition, the
  // cubes of every frame from it up (delta form), the initial states at 0
  // and the bad states at the top.
  std::vector<literal> part(n);
  for (size_t k = 0; k < n; ++k) {
    literal p = u.unroll(trans, int(k));
    if (k == 0) p = m.aig_and(p, u.unroll(init, 0));
    for (size_t c = std::max<size_t>(k, 1); k > 0 && c < n; ++c)
      for (const Cube& cube : frames[c]) {
        literal x = m.aig_true();
        for (literal l : cube) x = m.aig_and(x, u.unroll(l, int(k)));
        p = m.aig_and(p, AigManager::aig_not(x));
      }
    if (k + 1 == n) p = m.aig_and(p, u.unroll(bad, int(k)));
    part[k] = p;
  }
  for (size_t i = 0; i < interpolants.size(); ++i) {
    const literal at = u.unroll(interpolants[i], int(i + 1));
    literal a = AigManager::aig_not(at), b = at;
    for (size_t k = 0; k <= i; ++k) a = m.aig_and(a, part[k]);
    for (size_t k = i + 1; k < n; ++k) b = m.aig_and(b, part[k]);
    if (!aig_unsatisfiable(factory, &m, a) || !aig_unsatisfiable(factory, &m, b)) return false;
  }
  return true;
}

Stats Avy::get_stats() {
  return make_stats({{"reached_depth", depth}, {"num_interpolants", num_interpolants}},
                    {{"clausify_time", clausify_time},
                     {"solve_time", solve_time},
                     {"itp_time", itp_time},
                     {"ic3_time", ic3_time}});
}

}  // namespace quorvex
