// Shrinking blocked cubes before their clauses are filed, and pushing the
// clauses to the highest frame where they still hold.
#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "quorvex/CnfConv.h"
#include "quorvex/IC3.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

namespace {

bool contains(const Cube& cube, literal l) {
  return std::find(cube.begin(), cube.end(), l) != cube.end();
}

Cube without(const Cube& cube, literal l) {
  Cube r;
  for (literal x : cube)
    if (x != l) r.push_back(x);
  return r;
}

// Restores the lifting settings when a down step ends, however it ends.
struct CubegenScope {
  bool& cubegen;
  int& maxiter;
  bool saved_cubegen;
  int saved_maxiter;
  CubegenScope(bool& c, int& m, bool on)
      : cubegen(c), maxiter(m), saved_cubegen(c), saved_maxiter(m) {
    cubegen = on;
    maxiter = 1;
  }
  ~CubegenScope() {
    cubegen = saved_cubegen;
    maxiter = saved_maxiter;
  }
};

}  // namespace

// Grows the vector on demand, so the returned reference is good only until a later call.
uint8_t& IC3::mark(literal l) {
  const size_t v = size_t(aig_var_index(l));
  if (v >= var_marks.size()) var_marks.resize(v + 1, 0);
  return var_marks[v];
}

void IC3::candidate_order(const Cube& cube, Cube& out) {
  out = cube;
  switch (opts.ic3_indgen_order) {
    case 1:
      std::sort(out.begin(), out.end(), [this](literal a, literal b) {
        // Lowest activity first, so that literals found in few active cubes are tried for dropping
        // before common ones.
        return activity[aig_plain(a)] < activity[aig_plain(b)];
      });
      break;
    case 2:
      // The cube's own order; the generator still advances, so runs with
      // this setting draw the same numbers as before.
      rng();
      break;
    default:
      break;
  }
}

// Tries to drop one literal at a time, walking cand as a ring. A nonzero mark means that the
// literal has to stay, and level may rise with a successful query.
void IC3::generalize_iter(Cube& cube, int& level) {
  Cube cand;
  candidate_order(cube, cand);
  const size_t n = cand.size();
  if (opts.ic3_indgen_mic_up >= 0) {
    Cube imp;
    implicate_init(cand, imp);
    // These literals suffice to keep the cube clear of the initial states.
    for (literal l : imp) mark(l) = 1;
  }
  for (size_t s = 0, i = 0; cube.size() > 1 && i < n; ++i) {
    const size_t pos = (s + i) % n;
    const literal c = cand[pos];
    if (mark(c) || !contains(cube, c)) continue;
    Cube reduced = without(cube, c);
    if (is_initial(reduced)) {
      // Dropping further literals only adds states, so c cannot become droppable later.
      mark(c) = 1;
      continue;
    }
    Cube out;
    int new_level = 0;
    if (try_blocking(reduced, uint64_t(level), &out, new_level, false, nullptr)) {
      cube = std::move(out);
      level = new_level;
      if (!opts.ic3_indgen_iter_single) {
        // Restarts behind the dropped literal, since ones that failed before may now go: with n =
        // 5 and a drop at 2 it tries 3, 4, 0 and 1.
        s = pos;
        i = 0;
      }
    }
  }
  // The marks are shared with later calls and must be left at 0.
  for (literal l : cand) mark(l) = 0;
}

void IC3::generalize_mic(Cube& cube, int& level, int nesting) {
  up(cube, level);
  Cube cand;
  candidate_order(cube, cand);
  // One bit per nesting depth, so that a nested call on a predecessor leaves the outer call's
  // marks alone.
  const uint8_t bit = uint8_t(1u << nesting);
  if (opts.ic3_indgen_mic_up == 0) {
    Cube imp;
    implicate_init(cand, imp);
    for (literal l : imp) mark(l) |= bit;
  }
  int failures = 0;
  for (size_t i = 0; cube.size() > 1 && i < cand.size();) {
    if (!contains(cube, cand[i])) {
      ++i;
      continue;
    }
    Cube reduced = without(cube, cand[i]);
    ++stats.num_mic_down_calls;
    bool ok;
    if (opts.ic3_indgen_mic_ctg) {
      ok = do_ctg_down(reduced, level, nesting, 3, 0);
    } else {
      int copy = level;
      // With a max_nesting of -1 this is a plain down step: nesting 0 exceeds it, so the first
      // failed query gives up. A level gained here is discarded with copy.
      ok = do_ctg_down(reduced, copy, 0, 0, -1);
    }
    if (ok) {
      ++stats.num_mic_down_good;
      cube = std::move(reduced);
      failures = 0;
      up(cube, level);
    } else {
      // Makes a later join that would lose this literal fail at once.
      mark(cand[i]) |= bit;
      ++failures;
      ++i;
    }
    if (opts.ic3_indgen_mic_down != 0 && failures == opts.ic3_indgen_mic_down) {
      ++stats.num_mic_abort;
      break;
    }
  }
  for (literal l : cand) mark(l) &= uint8_t(~bit);
}

// Tries to block the cube at level. On failure it first tries to block the predecessor one level
// down, up to max_ctgs times, and then shrinks the cube to what it shares with the last
// predecessor. On false the cube may already have lost literals, so callers pass a scratch copy.
bool IC3::do_ctg_down(Cube& cube, int& level, int nesting, int max_ctgs, int max_nesting) {
  int ctgs = 0;
  for (;;) {
    if (is_initial(cube)) return false;
    Cube pred;
    int out_level = 0;
    bool blocked;
    {
      // A lifted predecessor stands for more states and is worth more when blocked. For a join it
      // is poorer, because a literal it leaves out counts as a disagreement and is dropped from
      // the cube.
      const bool lift =
          opts.ic3_indgen_mic_cubegen || (nesting <= max_nesting && ctgs < max_ctgs && level > 0);
      CubegenScope scope(cubegen, opts.ic3_cubegen_maxiter, lift);
      blocked = try_blocking(cube, uint64_t(level), &pred, out_level, true, nullptr);
    }
    if (blocked) {
      cube = std::move(pred);
      level = out_level;
      return true;
    }
    if (nesting > max_nesting) return false;
    if (ctgs < max_ctgs && level > 0) {
      Timer timer(stats.ctg_time);
      Cube blocked_pred;
      int pred_level = 0;
      // A counterexample to generalisation in frame 0 would be an initial
      // state; level 1 has no frame below it to block one in.
      if (level > 1 && !is_initial(pred) &&
          try_blocking(pred, uint64_t(level - 1), &blocked_pred, pred_level, false, nullptr)) {
        ++stats.num_added_ctgs;
        push_forward(blocked_pred, pred_level);
        generalize_mic(blocked_pred, pred_level, nesting + 1);
        add_blocked_cube(blocked_pred, uint64_t(pred_level));
        ++ctgs;
        continue;
      }
    }
    ctgs = 0;
    // Join: keep what the predecessor agrees with. Both are in cube order.
    Cube joined;
    const uint8_t bit = uint8_t(1u << nesting);
    size_t j = 0;
    // With cube {a, not b, c} and predecessor {a, b, c} the join is {a, c}. If not b is marked,
    // the step fails instead.
    for (literal l : cube) {
      while (j < pred.size() && aig_id(pred[j]) < aig_id(l)) ++j;
      if (j < pred.size() && pred[j] == l) {
        joined.push_back(l);
      } else if (mark(l) & bit) {
        return false;
      }
    }
    // Nothing dropped means the same query again: give up instead.
    if (joined.size() == cube.size()) return false;
    cube = std::move(joined);
  }
}

// Rebuilds the cube from below: starts with the literals needed against the initial states and
// adds more from the cube until no state of the previous frame outside t steps into t. Sizes 2, 3,
// 3 mean two rounds. An option below 1 turns this off, and shorter cubes than its value are left
// alone.
void IC3::up(Cube& cube, int level) {
  const int u = opts.ic3_indgen_mic_up;
  if (u < 1 || cube.size() < size_t(u)) return;
  Timer timer(stats.mic_up_time);
  ++stats.num_mic_up_calls;
  Cube t;
  implicate_init(cube, t);
  Cube out;
  for (;;) {
    implicate(t, cube, level, out);
    if (out.size() == t.size()) break;
    t = out;
  }
  if (out.size() < cube.size()) ++stats.num_mic_up_good;
  cube = std::move(out);
}

void IC3::push_forward(Cube& cube, int& level) {
  // With depth 4 and level 1 this tries levels 2 and 3, never 4.
  while (level >= 0 && uint64_t(level) + 1 < depth) {
    Cube out;
    int new_level = 0;
    if (!try_blocking(cube, uint64_t(level) + 1, &out, new_level, false, nullptr)) return;
    if (opts.verbosity > 2)
      std::printf("pushed forward from size %zu at depth %d to size %zu at depth %d\n", cube.size(),
                  level, out.size(), new_level);
    cube = std::move(out);
    level = new_level;
  }
}

// Finds a part of the cube that no initial state satisfies. The query is about the current state
// only, so the cube serves as its own next. It must be non-empty and disjoint from the initial
// states, or there is nothing to narrow down.
void IC3::implicate_init(const Cube& cube, Cube& out) {
  assumps.clear();
  out.clear();
  std::vector<literal> base;
  SatLitSet core;
  implicate_rec(solvers[0], base, cube, cube, out, core);
  std::sort(out.begin(), out.end(), cube_lt());
}

void IC3::implicate(const Cube& t, const Cube& cube, int level, Cube& out) {
  const uint64_t b = uint64_t(level - 1);
  IC3Solver& s = frame_solver(b);
  assumps.clear();
  // A positive label switches a frame's clauses on. For b = 2 and four labels this gives -l0, -l1,
  // l2, l3, since clauses filed at frame 2 or above hold in frame 2. The level must be at least 1.
  for (size_t i = 0; i < s.labels.size(); ++i)
    assumps.push_back(i < b ? -s.labels[i] : s.labels[i]);
  const size_t labels_end = assumps.size();
  // The clause excluding t is meant for these queries only, so it is added inside a push and pop.
  s.sat->push();
  add_cube_as_clause(s, t, 0);
  ++s.garbage;
  out = t;
  std::sort(out.begin(), out.end(), cube_lt());
  Cube missing;
  for (literal l : cube)
    if (!contains(out, l)) missing.push_back(l);
  if (!missing.empty()) {
    std::vector<literal> tnext, mnext;
    get_next(t, tnext, b);
    for (literal n : tnext) assumps.push_back(s.cnf->clausify(n));
    // Satisfiable means that some state outside t still steps into t, so literals from missing are
    // needed. Otherwise out equals t, which ends the loop in up().
    if (solve(s, false, false)) {
      assumps.resize(labels_end);
      get_next(missing, mnext, b);
      SatLitSet core;
      implicate_rec(s, tnext, missing, mnext, out, core);
      std::sort(out.begin(), out.end(), cube_lt());
    }
  }
  s.sat->pop();
}

// Finds literals of c that, with base, leave no state; base and all of c must already do so, and c
// must be non-empty. If one half suffices, only that half is searched. Otherwise both contribute:
// the odd half is narrowed with the even one assumed, then the even half with the chosen odd
// literals assumed. For {a, b, c, d} needing a and d, the halves {b, d} and {a, c} both fail
// alone, then d is found, then a.
void IC3::implicate_rec(IC3Solver& s, std::vector<literal>& base, const Cube& c,
                        const std::vector<literal>& cnext, Cube& out, SatLitSet& core) {
  if (c.size() == 1) {
    out.push_back(c[0]);
    return;
  }
  Cube odd, even;
  std::vector<literal> odd_next, even_next;
  for (size_t i = 0; i < c.size(); ++i) {
    (i % 2 ? odd : even).push_back(c[i]);
    (i % 2 ? odd_next : even_next).push_back(cnext[i]);
  }
  const bool use_core = opts.ic3_indgen_core;
  // Keeps the members of lits (with their partners) whose CNF literal was a
  // failed assumption.
  auto trim = [&](std::vector<literal>& lits, Cube* partners) {
    size_t kept = 0;
    for (size_t i = 0; i < lits.size(); ++i) {
      // The core lists failed assumptions negated, hence the minus.
      if (!core.count(-s.cnf->clausify(lits[i]))) continue;
      if (partners) (*partners)[kept] = (*partners)[i];
      lits[kept++] = lits[i];
    }
    lits.resize(kept);
    if (partners) partners->resize(kept);
  };
  const size_t a0 = assumps.size();
  for (literal l : base) assumps.push_back(s.cnf->clausify(l));
  const size_t a1 = assumps.size();
  for (literal l : odd_next) assumps.push_back(s.cnf->clausify(l));
  for (int half = 0; half < 2; ++half) {
    if (half == 1) {
      assumps.resize(a1);
      for (literal l : even_next) assumps.push_back(s.cnf->clausify(l));
    }
    if (solve(s, false, false)) continue;
    Cube& part = half == 0 ? odd : even;
    std::vector<literal>& part_next = half == 0 ? odd_next : even_next;
    if (use_core) {
      core.clear();
      s.sat->get_unsat_core(core);
    }
    // The recursive call assumes base itself, so the assumptions go back to the state at entry.
    assumps.resize(a0);
    if (use_core) {
      trim(base, nullptr);
      trim(part_next, &part);
    }
    if (!part.empty()) implicate_rec(s, base, part, part_next, out, core);
    return;
  }
  assumps.resize(a0);
  const size_t n0 = out.size();
  base.insert(base.end(), even_next.begin(), even_next.end());
  implicate_rec(s, base, odd, odd_next, out, core);
  // Deeper calls may have trimmed the base: drop every member that is one
  // of the even half's literals.
  std::vector<SatLit> even_lits;
  for (literal l : even_next) even_lits.push_back(s.cnf->clausify(l));
  base.erase(std::remove_if(base.begin(), base.end(),
                            [&](literal l) {
                              return std::find(even_lits.begin(), even_lits.end(),
                                               s.cnf->clausify(l)) != even_lits.end();
                            }),
             base.end());
  // The chosen odd literals, those added to out since n0, replace the even half in base by their
  // next-state partners.
  for (size_t i = n0; i < out.size(); ++i)
    for (size_t j = 0; j < odd.size(); ++j)
      if (odd[j] == out[i]) base.push_back(odd_next[j]);
  implicate_rec(s, base, even, even_next, out, core);
}

// The linear form of the same search, one solver call per candidate: a
// candidate is kept when the others after it, with those kept so far, still
// leave a state. The engine uses the recursive form; this one is its yardstick.
void IC3::implicate_rec_slow(IC3Solver& s, const std::vector<literal>& base, const Cube& c,
                             const std::vector<literal>& cnext, Cube& out) {
  const size_t a0 = assumps.size();
  for (literal l : base) assumps.push_back(s.cnf->clausify(l));
  for (size_t i = 0; i < c.size(); ++i) {
    const size_t kept = assumps.size();
    for (size_t j = i + 1; j < c.size(); ++j) assumps.push_back(s.cnf->clausify(cnext[j]));
    const bool sat = solve(s, false, false);
    assumps.resize(kept);
    if (sat) {
      assumps.push_back(s.cnf->clausify(cnext[i]));
      out.push_back(c[i]);
    }
  }
  assumps.resize(a0);
}

}  // namespace quorvex
