/*
 * Decides a safety property by growing two sequences in step, fwd over frame 0 and bwd over frame
 * 1, joined by the single transition t0. Each round of prove looks for a pair, with indexes adding
 * up to the last one, that t0 cannot connect, and iter_ls spreads that refutation through both
 * sequences. If no pair is apart, glb_strengthen unrolls from the initial states to a deeper
 * refutation or a counterexample. The fixpoint tests follow. An interpolant is read from the
 * latest refutation, so it must be taken before the next solve.
 */
#include "quorvex/ItpDar.h"

#include <algorithm>
#include <cstdio>

#include "quorvex/CnfConv.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

namespace {

void print(int verbosity, const char* text) {
  if (!verbosity) return;
  std::printf("%s", text);
  std::fflush(stdout);
}

}  // namespace

ItpDar::ItpDar(const Options& o, Model* m, uint64_t idx)
    : ItpEngine(o, m, idx, true),
      t0(0),
      g_trans(0),
      g_fwd(0),
      g_bwd(0),
      num_fixpoint_checks(0),
      num_loc_strengthen(0),
      num_glb_strengthen(0),
      fixpoint_time(0),
      frame_collapser(unroller->manager()) {
  reset_itp_solver();
}

ItpDar::~ItpDar() {
  // The global manager writes into its solver: it goes first.
  glb_mgr.reset();
  glb_solver.reset();
  for (ContainmentSolver* c : {&fwd_fix, &bwd_fix}) {
    c->conv.reset();
    c->solver.reset();
  }
}

// Returns 1 when the property is proved, 0 when it fails and 2 when it is not a safety property.
// At the head of round d both sequences hold d + 1 elements, and a round that goes on has appended
// one to each.
int ItpDar::prove() {
  CpuTimer total(prove_time);
  if (model->properties()[prop_index].get_kind() != Property::SAFETY) return 2;
  setup_init_trans();
  if (initial_state_is_bad()) {
    result = 0;
    return 0;
  }
  fwd.clear();
  bwd.clear();
  g_trans = itp_mgr->new_group();
  g_fwd = itp_mgr->new_group();
  g_bwd = itp_mgr->new_group();
  fwd.push_back(unroller->unroll(init, 0));
  // At frame 1 a backward element meets a forward one across t0 without renaming.
  bwd.push_back(unroller->unroll(bad, 1));
  t0 = unroller->unroll(trans, 0);
  print(verbosity, "0: ");
  for (int d = 0;;) {
    reached_depth = d;
    // The sequences are over frame variables, in the unroller's manager:
    // the model's holds only the interpolants on their way there.
    collect_model_nodes({});
    const int j = find_strengthen();
    if (j >= 0) {
      ++num_loc_strengthen;
      iter_ls(j, false);
    } else if (!glb_strengthen()) {
      result = 0;
      break;
    }
    if (search_bound_callback) (*search_bound_callback)(reached_depth);
    if (fixpoint(true)) {
      result = 1;
      break;
    }
    const bool backward = fixpoint(false);
    ++d;
    if (backward) {
      result = 1;
      break;
    }
  }
  print(verbosity, "\n");
  return result;
}

// True when t0 leads from f to b. All three are assumptions rather than clauses, so one solver
// serves many pairs, and each has its own group so that a refutation can be cut on either side of
// t0.
bool ItpDar::solve_pair(literal f, literal b) {
  {
    CpuTimer t(clausify_time);
    assumptions.assign(
        {itp_mgr->clausify(t0, g_trans), itp_mgr->clausify(f, g_fwd), itp_mgr->clausify(b, g_bwd)});
  }
  ++num_sat_checks;
  CpuTimer t(solve_time);
  return itp_mgr->solve(assumptions);
}

// The last solve on s must have been a refutation. The interpolant comes back over the model's
// variables and is then moved to the frame of its sequence.
literal ItpDar::interpolant_at(ItpManager& mgr, SatSolver& s, const std::vector<int>& b_groups,
                               int frame) {
  ++num_interpolants;
  CpuTimer t(itp_time);
  return unroller->unroll(mgr.interpolant_base(s.get_unsat_proof(), b_groups, unroller.get()),
                          frame);
}

void ItpDar::strengthen(std::vector<literal>& seq, std::vector<uint64_t>& failed, size_t i,
                        literal itp) {
  CpuTimer t(itp_time);
  seq[i] = strengthen_element(frame_collapser, failed, i, seq[i], itp);
}

// Tries the newest forward element first: with three elements the pairs are (2,0), (1,1), (0,2).
// The first refutation stays in the solver for iter_ls; -1 means t0 connects every pair.
int ItpDar::find_strengthen() {
  const int n = int(fwd.size());
  for (int i = 0; i < n; ++i) {
    const int j = n - 1 - i;
    if (!solve_pair(fwd[size_t(j)], bwd[size_t(i)])) return j;
  }
  return -1;
}

// Needs fwd[j] and bwd[last - j] apart. The interpolant holds all successors of fwd[a], so fwd[a +
// 1] stays an over-approximation, and it misses bwd[b], which holds the predecessors of bwd[b -
// 1]. The next pair is therefore apart too, and its solve result need not be looked at. With last
// = 2 and j = 1, pair (1,1) strengthens fwd[2] and (2,0) appends fwd[3].
void ItpDar::iter_ls(int j, bool after_global) {
  const size_t before = fwd.size();
  const int last = int(before) - 1;
  for (int s = 0; s <= last - j; ++s) {
    const int a = j + s, b = last - j - s;
    // The first pair after a local search is the refutation just found.
    if (s != 0 || after_global) solve_pair(fwd[size_t(a)], bwd[size_t(b)]);
    const literal itp = interpolant_at(*itp_mgr, *itp_solver, {g_bwd}, 0);
    if (a < last)
      strengthen(fwd, fwd_failed, size_t(a + 1), itp);
    else
      fwd.push_back(itp);
    print(verbosity, "+");
  }
  // The mirror walk towards fwd[0]. Its first pair is solved again because the latest refutation
  // now belongs to a forward pair. After a global step bwd has already grown, so the walk is
  // skipped.
  if (!after_global) {
    for (int s = 0; s <= j; ++s) {
      const int a = j - s, b = last - j + s;
      solve_pair(fwd[size_t(a)], bwd[size_t(b)]);
      const literal itp = interpolant_at(*itp_mgr, *itp_solver, {g_fwd}, 1);
      if (s < j)
        strengthen(bwd, bwd_failed, size_t(b + 1), itp);
      else
        bwd.push_back(itp);
      print(verbosity, "-");
    }
  }
  if (verbosity && fwd.size() > before) {
    std::printf("\n%zu: ", fwd.size());
    std::fflush(stdout);
  }
}

SatLit ItpDar::glb_clausify(literal f, int group) {
  CpuTimer t(clausify_time);
  return glb_mgr->clausify(f, glb_groups[size_t(group)]);
}

// Returns false with a counterexample, or true with both sequences one element longer. Group 0
// holds the initial states and group t + 1 holds transition t, along with the backward element
// tried at frame t; the cuts and extract_cex rely on this numbering.
bool ItpDar::glb_strengthen() {
  reset_glb();
  ++num_glb_strengthen;
  for (int g = 0; g < 3; ++g) glb_groups.push_back(glb_mgr->new_group());
  glb_solver->add_clause({glb_clausify(unroller->unroll(init, 0), 0)});
  glb_solver->add_clause({glb_clausify(t0, 1)});
  glb_solver->add_clause({glb_clausify(unroller->unroll(trans, 1), 2)});
  const int n = int(fwd.size());
  int depth = 0;
  // Depth 1 is left out because find_strengthen already found fwd[0] and bwd[n - 1] connected.
  // With n = 3 this tries bwd[1] at frame 2, then bwd[0], the bad states, at frame 3.
  for (int i = 2; i <= n; ++i) {
    glb_groups.push_back(glb_mgr->new_group());
    // Only assumed, so that a satisfiable element drops out when the unrolling goes one step
    // deeper.
    assumptions.assign(
        1, glb_clausify(unroller->unroll(unroller->base(bwd[size_t(n - i)]), i), i + 1));
    ++num_sat_checks;
    bool sat;
    {
      CpuTimer t(solve_time);
      sat = glb_mgr->solve(assumptions);
    }
    if (!sat) {
      depth = i;
      break;
    }
    if (i == n) break;
    glb_solver->add_clause({glb_clausify(unroller->unroll(trans, i), i + 1)});
  }
  // A refutation found above is at least 2 deep, so 0 can mean that none was found.
  if (depth == 0) {
    if (n < 2) {
      // Only the one-step query was asked, on the local solver: the path is
      // read from this solver, which holds the first transition.
      assumptions.assign(1, glb_clausify(unroller->unroll(bad, 1), 2));
      ++num_sat_checks;
      CpuTimer t(solve_time);
      glb_mgr->solve(assumptions);
    }
    extract_cex(std::max(n, 1));
    return false;
  }
  const int i = depth;
  if (verbosity) {
    std::printf("[%d]", i);
    std::fflush(stdout);
  }
  // One refutation cut at every frame: the forward cuts first (frames t
  // and later on the B side), then the backward ones (frames up to i - t).
  std::vector<std::vector<int>> b_sides;
  for (int t = 1; t <= i; ++t) {
    std::vector<int>& b_side = b_sides.emplace_back();
    for (int g = i + 1; g >= t + 1; --g) b_side.push_back(glb_groups[size_t(g)]);
  }
  // The interpolant at frame i - t holds the states that reach the refuted element in t steps.
  // With i = 2, t = 1 puts groups 0 and 1 on the B side.
  for (int t = 1; t <= i; ++t) {
    std::vector<int>& b_side = b_sides.emplace_back();
    for (int g = 0; g <= i - t; ++g) b_side.push_back(glb_groups[size_t(g)]);
  }
  std::vector<literal> cuts;
  {
    num_interpolants += 2 * i;
    CpuTimer t(itp_time);
    cuts = glb_mgr->interpolants_base(glb_solver->get_unsat_proof(), b_sides, unroller.get());
  }
  std::vector<literal> fi(size_t(i) + 1), bi(size_t(i) + 1);
  for (int t = 1; t <= i; ++t) fi[size_t(t)] = unroller->unroll(cuts[size_t(t - 1)], 0);
  // fwd ends at index n - 1 here; a cut at frame n becomes its new element instead.
  for (int t = 1; t <= std::min(n - 1, i); ++t)
    strengthen(fwd, fwd_failed, size_t(t), fi[size_t(t)]);
  if (i == n) fwd.push_back(fi[size_t(n)]);
  for (int t = 1; t <= i; ++t) bi[size_t(t)] = unroller->unroll(cuts[size_t(i + t - 1)], 1);
  // The refuted element is bwd[n - i], so a cut t steps before it belongs at n - i + t: with n = 3
  // and i = 2, bwd[2] is strengthened and bwd[3] appended.
  for (int t = 1; t < i; ++t) strengthen(bwd, bwd_failed, size_t(n - i + t), bi[size_t(t)]);
  bwd.push_back(bi[size_t(i)]);
  if (i == n) return true;
  reset_loc();
  // A refutation short of n leaves fwd one element behind bwd. The cut at frame i - 1 has just set
  // fwd[i - 1] apart from bwd[n - i], which is what the walk needs to start there.
  iter_ls(i - 1, true);
  return true;
}

// Each element covers one step from the element before it, so once one lies inside the union of
// its predecessors, that union is closed under the transition.
bool ItpDar::fixpoint(bool forward) {
  ++num_fixpoint_checks;
  CpuTimer timer(fixpoint_time);
  const std::vector<literal>& l = forward ? fwd : bwd;
  ContainmentSolver& c = forward ? fwd_fix : bwd_fix;
  refresh(c, l);
  return sequence_reaches_fixpoint(l, *c.conv, *c.solver, assumptions,
                                   {num_sat_checks, clausify_time, solve_time});
}

// Needs the global solver's last solve to have been satisfiable; k is the frame of the bad state,
// so k + 1 steps are added.
void ItpDar::extract_cex(int k) {
  cex.clear();
  for (int i = 0; i <= k; ++i)
    add_cex_step(*glb_solver, [&](literal var, bool latch) {
      // One SAT variable per frame variable in every group: any group that
      // encoded it will do, the listed one first.
      const literal u = unroller->unroll(var, i);
      // The last frame's group may hold the bad states alone and lack a variable, hence the search
      // of the other groups; 0 means that none encoded it.
      const size_t first = i == 0 && latch ? 0 : size_t(i) + 1;
      SatLit l = first < glb_groups.size() ? glb_mgr->lookup(u, glb_groups[first]) : 0;
      for (size_t g = 0; !l && g < glb_groups.size(); ++g) l = glb_mgr->lookup(u, glb_groups[g]);
      return l;
    });
}

// Group numbers belong to one manager, so a new manager needs all three again.
void ItpDar::reset_loc() {
  reset_itp_solver();
  g_trans = itp_mgr->new_group();
  g_fwd = itp_mgr->new_group();
  g_bwd = itp_mgr->new_group();
}

void ItpDar::reset_glb() {
  glb_mgr.reset();
  glb_solver.reset(factory->new_satsolver(true));
  glb_mgr.reset(new ItpManager(unroller->manager(), glb_solver.get(), options.cnf_algo));
  glb_mgr->collapse_results(label_space);
  glb_groups.clear();
}

Stats ItpDar::get_stats() {
  return make_stats({{"reached_depth", reached_depth},
                     {"num_sat_checks", num_sat_checks},
                     {"num_fixpoint_checks", num_fixpoint_checks},
                     {"num_loc_strengthen", num_loc_strengthen},
                     {"num_glb_strengthen", num_glb_strengthen},
                     {"num_interpolants", num_interpolants}},
                    {{"clausify_time", clausify_time},
                     {"solve_time", solve_time},
                     {"itp_time", itp_time},
                     {"fixpoint_time", fixpoint_time}});
}

// --- self-checks -------------------------------------------------------------

literal ItpDar::moved(literal f, int frame) {
  return unroller->unroll(unroller->base(f), frame);
}

bool ItpDar::no_model(literal query) {
  return aig_unsatisfiable(factory, unroller->manager(), query);
}

// One query covers both halves: a model would be a step from the A side that escapes the
// interpolant, or a state shared by the interpolant and the B side.
bool ItpDar::debug_check_loc_itp(int n, int i, literal itp, bool backward) {
  const std::vector<literal>& from = backward ? bwd : fwd;
  const std::vector<literal>& to = backward ? fwd : bwd;
  if (t0 == 0 || i < 0 || n < i || size_t(i) >= from.size() || size_t(n - i) >= to.size())
    return false;
  AigManager& um = *unroller->manager();
  const literal a = um.aig_and(from[size_t(i)], t0);
  const literal at = moved(itp, backward ? 0 : 1);
  return no_model(
      um.aig_or(um.aig_and(a, AigManager::aig_not(at)), um.aig_and(at, to[size_t(n - i)])));
}

// Here n is one less than the n of glb_strengthen: with n = 2 and j = 2 the target is bwd[1].
bool ItpDar::debug_check_glb_itp(int n, int k, int j, literal itp) {
  if (t0 == 0 || k < 0 || j < k || n - j + 1 < 0 || size_t(n - j + 1) >= bwd.size()) return false;
  AigManager& um = *unroller->manager();
  literal a = unroller->unroll(init, 0);
  for (int t = 0; t < k; ++t) a = um.aig_and(a, unroller->unroll(trans, t));
  literal other = moved(bwd[size_t(n - j + 1)], j);
  for (int t = k; t < j; ++t) other = um.aig_and(other, unroller->unroll(trans, t));
  const literal at = moved(itp, k);
  return no_model(um.aig_or(um.aig_and(a, AigManager::aig_not(at)), um.aig_and(at, other)));
}

bool ItpDar::debug_check_rs(bool backward) {
  if (t0 == 0) return false;
  AigManager& um = *unroller->manager();
  const std::vector<literal>& l = backward ? bwd : fwd;
  if (l.empty() || l[0] != (backward ? unroller->unroll(bad, 1) : unroller->unroll(init, 0)))
    return false;
  for (size_t i = 1; i < l.size(); ++i)
    if (!no_model(um.aig_and(um.aig_and(t0, l[i - 1]),
                             AigManager::aig_not(moved(l[i], backward ? 0 : 1)))))
      return false;
  // Elements stay in their own frame, so the set to avoid is unrolled there.
  const literal avoid = backward ? unroller->unroll(init, 1) : unroller->unroll(bad, 0);
  for (size_t i = 1; i < l.size(); ++i)
    if (!no_model(um.aig_and(l[i], avoid))) return false;
  return true;
}

}  // namespace quorvex
