#include "quorvex/IC3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/AbsIC3.h"
#include "quorvex/CnfConv.h"
#include "quorvex/Options.h"

namespace quorvex {
namespace {

using testmodels::BoundRecorder;
using testmodels::Circuit;

literal ic3_bad_of(const Model& m) {
  return AigManager::aig_not(m.properties()[0].get_literal());
}

std::string stat(Prover& p, const std::string& name) {
  for (const auto& [n, v] : p.get_stats())
    if (n == name) return v;
  return "absent";
}

std::vector<std::string> stat_names(Prover& p) {
  std::vector<std::string> names;
  for (const auto& [n, v] : p.get_stats()) names.push_back(n);
  return names;
}

// An n-bit counter from 0 that wraps to 0 after reaching `wrap` (so it
// never reaches all ones, bad): safe, and not provable from the first frames
// alone.
std::unique_ptr<Model> counter_with_reset(int n = 3, unsigned wrap = 5) {
  Circuit c;
  std::vector<unsigned> b(static_cast<size_t>(n), 0u);
  for (unsigned& x : b) x = c.latch();
  unsigned at_wrap = 1, all = 1;
  for (int i = 0; i < n; ++i) {
    at_wrap = c.and_(at_wrap, (wrap >> i) & 1 ? b[size_t(i)] : Circuit::neg(b[size_t(i)]));
    all = c.and_(all, b[size_t(i)]);
  }
  unsigned carry = 1;
  for (unsigned x : b) {
    c.set_latch(x, c.and_(Circuit::neg(at_wrap), c.xor_(x, carry)));
    carry = c.and_(x, carry);
  }
  aiger_add_bad(c.a, all, nullptr);
  return c.load();
}

// Exposes the frames of a prover to check the frame line.
class FrameIC3 : public IC3 {
 public:
  using IC3::add_blocked_cube;
  using IC3::IC3;
  using IC3::new_frame;
  using IC3::print_frames;
};

// Exposes the implicate searches on the first frame solver.
class ImplicateIC3 : public IC3 {
 public:
  using IC3::IC3;
  using IC3::new_frame;

  // The next-state forms of a cube, clausified in the frame solver.
  std::vector<literal> next_of(const Cube& c) {
    std::vector<literal> n;
    get_next(c, n, 0);
    return n;
  }
  // Whether the frame solver finds a state under base and the given forms.
  bool sat_under(const std::vector<literal>& forms) {
    IC3Solver& s = frame_solver(0);
    assumps.assign(s.labels.begin(), s.labels.end());
    for (literal l : forms) assumps.push_back(s.cnf->clausify(l));
    return solve(s, false, false);
  }
  Cube fast(std::vector<literal> base, const Cube& c) {
    IC3Solver& s = frame_solver(0);
    assumps.assign(s.labels.begin(), s.labels.end());
    Cube out;
    SatLitSet core;
    implicate_rec(s, base, c, next_of(c), out, core);
    return out;
  }
  Cube slow(const std::vector<literal>& base, const Cube& c) {
    IC3Solver& s = frame_solver(0);
    assumps.assign(s.labels.begin(), s.labels.end());
    Cube out;
    implicate_rec_slow(s, base, c, next_of(c), out);
    return out;
  }
};

// Both searches must return a subset of the candidates that, with the base,
// leaves no successor, and from which no member can be dropped.
TEST(IC3, RecursiveAndLinearImplicateSearchesAgree) {
  int queries = 0, differing = 0;
  for (unsigned seed = 1; queries < 1000 && seed < 400; ++seed) {
    testmodels::RandomCase rc = testmodels::random_case(seed, false);
    const std::vector<literal>& sv = rc.model->statevars();
    if (sv.size() < 3) continue;
    for (bool core : {true, false}) {
      Options o;
      o.ic3_indgen_core = core;
      ImplicateIC3 ic3(o, rc.model.get(), 0);
      ic3.initialize();
      ic3.new_frame();
      ic3.new_frame();
      std::mt19937 rng(seed * 2 + core);
      for (int q = 0; q < 12; ++q) {
        Cube c, base_cube;
        for (literal l : sv) {
          const unsigned r = rng() % 4;
          if (r == 0) continue;
          const literal lit = rng() & 1 ? AigManager::aig_not(l) : l;
          (r == 3 && base_cube.size() < 2 ? base_cube : c).push_back(lit);
        }
        if (c.empty()) continue;
        const std::vector<literal> base = ic3.next_of(base_cube);
        std::vector<literal> all = base;
        for (literal n : ic3.next_of(c)) all.push_back(n);
        if (!ic3.sat_under(base) || ic3.sat_under(all)) continue;
        ++queries;
        const Cube f = ic3.fast(base, c), s = ic3.slow(base, c);
        for (const Cube* x : {&f, &s}) {
          SCOPED_TRACE(x == &f ? "recursive" : "linear");
          for (literal l : *x) ASSERT_TRUE(std::find(c.begin(), c.end(), l) != c.end());
          std::vector<literal> forms = base;
          for (literal n : ic3.next_of(*x)) forms.push_back(n);
          ASSERT_FALSE(ic3.sat_under(forms)) << "seed " << seed;
          // Trimming by cores can shrink the base the recursion sees, and
          // the result is then irredundant only over the smaller base.
          if (core && x == &f) continue;
          for (size_t i = 0; i < x->size(); ++i) {
            Cube less = *x;
            less.erase(less.begin() + long(i));
            std::vector<literal> fl = base;
            for (literal n : ic3.next_of(less)) fl.push_back(n);
            ASSERT_TRUE(ic3.sat_under(fl)) << "seed " << seed << ": a member can be dropped";
          }
        }
        Cube fs = f, ss = s;
        std::sort(fs.begin(), fs.end());
        std::sort(ss.begin(), ss.end());
        differing += fs != ss;
      }
    }
  }
  EXPECT_GE(queries, 1000);
  // Both are minimal, not minimum: they may pick different subsets.
  RecordProperty("differing", differing);
}

// Exposes the test against the initial states.
class InitIC3 : public IC3 {
 public:
  using IC3::IC3;
  using IC3::initialize;
  using IC3::is_initial;
};

// Latches with constant initial values are told apart without the init
// solver; a latch with an open initial value and the invariant constraint
// still need it.
TEST(IC3, CubesMeetingTheInitialStates) {
  Circuit c;
  const unsigned a = c.latch(), b = c.latch(), u = c.latch(), d = c.latch();
  c.set_latch(a, a);
  c.set_latch(b, b, 1);
  c.set_latch(u, d, u);
  c.set_latch(d, u);
  // u is open initially, but the constraint keeps it equal to d, which
  // starts at 0.
  aiger_add_constraint(c.a, Circuit::neg(c.xor_(u, d)), nullptr);
  aiger_add_bad(c.a, c.and_(a, b), nullptr);
  auto m = c.load();
  InitIC3 ic3(Options(), m.get(), 0);
  ic3.initialize();
  const std::vector<literal>& sv = m->statevars();
  ASSERT_EQ(sv.size(), 4u);
  auto pos = [&](size_t i) { return sv[i]; };
  auto neg = [&](size_t i) { return AigManager::aig_not(sv[i]); };
  struct Case {
    Cube cube;
    bool initial;
  };
  const Case cases[] = {
      {{pos(0)}, false},                          // a starts at 0
      {{neg(1)}, false},                          // b starts at 1
      {{neg(0), pos(1)}, true},                   // both at their values
      {{pos(2)}, false},                          // open, but the constraint forbids it
      {{neg(2)}, true},                           // open and allowed
      {{neg(0), pos(1), neg(2), neg(3)}, true},   // the initial state itself
      {{neg(0), pos(1), pos(2), neg(3)}, false},  // breaks the constraint only
      {{neg(0), neg(1), neg(2)}, false},          // one constant value wrong
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(ic3.cube2str(k.cube));
    Cube sorted = k.cube;
    std::sort(sorted.begin(), sorted.end(), cube_lt());
    EXPECT_EQ(ic3.is_initial(sorted), k.initial);
  }
}

// Exposes the blocking query and the activities it orders by.
class BlockingIC3 : public IC3 {
 public:
  using IC3::activity;
  using IC3::IC3;
  using IC3::initialize;
  using IC3::new_frame;
  using IC3::try_blocking;
};

// Two latches stuck at 0: either literal of the cube a & b alone keeps it
// out of frame 1, and the core keeps the more active latch's literal.
TEST(IC3, BlockingCoreKeepsTheMoreActiveLatch) {
  Circuit c;
  const unsigned a = c.latch(), b = c.latch();
  c.set_latch(a, a);
  c.set_latch(b, b);
  aiger_add_bad(c.a, c.and_(a, b), nullptr);
  auto m = c.load();
  const std::vector<literal>& sv = m->statevars();
  ASSERT_EQ(sv.size(), 2u);
  for (size_t favoured = 0; favoured < 2; ++favoured) {
    SCOPED_TRACE(favoured);
    BlockingIC3 ic3(Options(), m.get(), 0);
    ic3.initialize();
    ic3.new_frame();
    ic3.new_frame();
    ic3.activity[sv[favoured]] = 5.0f;
    ic3.activity[sv[1 - favoured]] = 1.0f;
    Cube cube(sv.begin(), sv.end());
    std::sort(cube.begin(), cube.end(), cube_lt());
    Cube out;
    int level = 0;
    ASSERT_TRUE(ic3.try_blocking(cube, 1, &out, level, false, nullptr));
    EXPECT_EQ(out, Cube{sv[favoured]});
  }
}

TEST(IC3, InitialStateCheck) {
  struct Case {
    unsigned bad_value;
    const char* output;
    size_t steps;
  };
  // Value 0 is bad at once; value 2 within the initial check's unrolling
  // (K = 4), reported on its third step; value 5 only at depth 1.
  const Case cases[] = {{0, "property violated by initial states\n", 1},
                        {2, "property violated by initial states\n", 3},
                        {5, "got bad cube of size", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad_value);
    auto m = testmodels::counter(c.bad_value);
    Options o;
    o.verbosity = c.bad_value == 5 ? 3 : 2;
    IC3 ic3(o, m.get(), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ic3.prove(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(c.output, 0), 0u) << out;
    if (c.bad_value == 5) {
      EXPECT_NE(out.find("got bad cube of size 3 at depth 1\n"), std::string::npos);
    }
    Prover::Rows trace;
    EXPECT_EQ(ic3.get_counterexample_trace(&trace), -1);
    EXPECT_EQ(trace.size(), c.steps);
    testmodels::replay(*m, trace, ic3_bad_of(*m));
    Prover::Rows inv;
    EXPECT_FALSE(ic3.get_final_invariant(&inv));
  }
}

// A bad state of the unrolled property must meet the constraint at every
// step up to its violation. The bad cube's generalisation left the
// constraint out but kept the property's earlier steps, so a state whose
// property fails early was never tested there: the cube took in such
// states breaking the constraint, and a run dying on the constraint passed
// for a counterexample.
TEST(IC3, UnrolledBadStatesMeetTheConstraint) {
  // a: 0, 1, 1, ... is bad from step 1; d: 1, 0, 1, 0, ... and the
  // constraint, not (a and not d), fails at step 1.
  auto early = [] {
    Circuit c;
    const unsigned a = c.latch(), d = c.latch();
    c.set_latch(a, 1);
    c.set_latch(d, Circuit::neg(d), 1);
    aiger_add_constraint(c.a, Circuit::neg(c.and_(a, Circuit::neg(d))), nullptr);
    aiger_add_bad(c.a, a, nullptr);
    return c.load();
  };
  // A chain bad from step 3 and a ring of three whose head is 0 there.
  auto late = [] {
    Circuit c;
    unsigned x[7];
    for (unsigned& l : x) l = c.latch();
    c.set_latch(x[0], 0);
    c.set_latch(x[1], Circuit::neg(x[0]));
    c.set_latch(x[2], x[1]);
    c.set_latch(x[3], x[2]);
    c.set_latch(x[4], Circuit::neg(x[6]));
    c.set_latch(x[5], Circuit::neg(x[4]));
    c.set_latch(x[6], x[5]);
    aiger_add_constraint(c.a, Circuit::neg(c.and_(x[3], Circuit::neg(x[4]))), nullptr);
    aiger_add_bad(c.a, x[3], nullptr);
    return c.load();
  };
  for (auto build : {std::function<std::unique_ptr<Model>()>(early), {late}}) {
    auto m = build();
    for (int unroll = 0; unroll <= 4; ++unroll) {
      SCOPED_TRACE(unroll);
      Options o;
      o.ic3_unroll = unroll;
      IC3 ic3(o, m.get(), 0);
      EXPECT_EQ(ic3.prove(), 1);
      AbsIC3 abs(o, m.get(), 0);
      EXPECT_EQ(abs.prove(), 1);
    }
  }
}

TEST(IC3, SearchBoundsAndDepthLimit) {
  auto m = counter_with_reset(4, 9);
  Options o;
  o.ic3_unroll = 0;
  BoundRecorder rec;
  IC3 full(o, m.get(), 0);
  EXPECT_TRUE(full.set_search_bound_callback(&rec));
  EXPECT_EQ(full.prove(), 1);
  ASSERT_GE(rec.seen.size(), 3u);
  for (size_t d = 0; d < rec.seen.size(); ++d) EXPECT_EQ(rec.seen[d], int(d));
  Prover::Rows inv;
  EXPECT_TRUE(full.get_final_invariant(&inv));
  EXPECT_TRUE(testmodels::is_inductive_invariant(*m, inv, ic3_bad_of(*m)));

  // The same search stopped as soon as a second frame would be needed.
  BoundRecorder cut;
  o.maxdepth = 1;
  IC3 bounded(o, m.get(), 0);
  bounded.set_search_bound_callback(&cut);
  EXPECT_EQ(bounded.prove(), 2);
  EXPECT_EQ(cut.seen, (std::vector<int>{0, 1}));

  // With the default unrolling the bounds start at K = 4. The three-bit
  // version then needs no clause at all: no state fails exactly four steps
  // ahead.
  BoundRecorder ahead;
  IC3 unrolled(Options(), m.get(), 0);
  unrolled.set_search_bound_callback(&ahead);
  EXPECT_EQ(unrolled.prove(), 1);
  for (size_t d = 0; d < ahead.seen.size(); ++d) EXPECT_EQ(ahead.seen[d], 4 + int(d));
  auto small = counter_with_reset();
  BoundRecorder at_once;
  IC3 small_ic3(Options(), small.get(), 0);
  small_ic3.set_search_bound_callback(&at_once);
  EXPECT_EQ(small_ic3.prove(), 1);
  EXPECT_EQ(at_once.seen, (std::vector<int>{4, 5}));
  EXPECT_EQ(stat(small_ic3, "num_added_cubes"), "0");
  inv.clear();
  EXPECT_TRUE(unrolled.get_final_invariant(&inv));
  EXPECT_TRUE(testmodels::is_inductive_invariant(*m, inv, ic3_bad_of(*m)));
}

TEST(IC3, LatchFreeModelHoldsAtTheFirstPropagation) {
  Circuit c;
  const unsigned x = c.input();
  aiger_add_bad(c.a, c.and_(x, Circuit::neg(x)), nullptr);
  auto m = c.load();
  BoundRecorder rec;
  IC3 ic3(Options(), m.get(), 0);
  ic3.set_search_bound_callback(&rec);
  EXPECT_EQ(ic3.prove(), 1);
  EXPECT_EQ(rec.seen, (std::vector<int>{4, 5}));
  Prover::Rows inv{{7}};
  EXPECT_TRUE(ic3.get_final_invariant(&inv));
  EXPECT_EQ(inv, (Prover::Rows{{7}}));
  Prover::Rows trace;
  EXPECT_EQ(ic3.get_counterexample_trace(&trace), -2);
}

TEST(IC3, FrameLine) {
  auto m = testmodels::counter(7);
  Options o;
  o.verbosity = 1;
  FrameIC3 ic3(o, m.get(), 0);
  ic3.initialize();
  for (int i = 0; i < 3; ++i) ic3.new_frame();
  const std::vector<literal>& sv = m->statevars();
  for (literal l : sv) ic3.add_blocked_cube({l}, 1);
  testing::internal::CaptureStdout();
  ic3.print_frames(7);
  ic3.print_frames(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "   7 : 3 0\n ... : 3 0\n");
  // A cube subsuming a filed one retires it.
  ic3.add_blocked_cube({}, 2);
  testing::internal::CaptureStdout();
  ic3.print_frames(2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "   2 : 0 1\n");
}

TEST(IC3, InitialClausesAreFiledBeforeTheSearch) {
  auto m = counter_with_reset();
  Options o;
  o.ic3_unroll = 0;
  // b2 -> not b1: with it the property is inductive at once, and the only
  // filing is the push of that clause by the first propagation.
  const literal b1 = m->statevars()[1], b2 = m->statevars()[2];
  IC3 plain(o, m.get(), 0);
  EXPECT_EQ(plain.prove(), 1);
  EXPECT_NE(stat(plain, "num_try_blocking"), "1");
  IC3 seeded(o, m.get(), 0);
  EXPECT_TRUE(seeded.set_initial_clauses({{AigManager::aig_not(b2), AigManager::aig_not(b1)}}));
  EXPECT_EQ(seeded.prove(), 1);
  EXPECT_EQ(stat(seeded, "num_try_blocking"), "1");
  EXPECT_EQ(stat(seeded, "num_added_cubes"), "1");
  Prover::Rows inv;
  EXPECT_TRUE(seeded.get_final_invariant(&inv));
  EXPECT_TRUE(testmodels::is_inductive_invariant(*m, inv, ic3_bad_of(*m)));
}

TEST(IC3, StatisticsNames) {
  auto m = counter_with_reset();
  IC3 ic3(Options(), m.get(), 0);
  ic3.prove();
  EXPECT_EQ(stat_names(ic3), (std::vector<std::string>{"num_solve_calls",
                                                       "num_solve_sat_calls",
                                                       "num_solve_unsat_calls",
                                                       "num_solve_conflicts",
                                                       "num_solve_decisions",
                                                       "num_solve_propagations",
                                                       "avg_solve_conflicts",
                                                       "avg_solve_decisions",
                                                       "avg_solve_propagations",
                                                       "num_added_cubes",
                                                       "num_subsumed_cubes",
                                                       "num_gc_frame",
                                                       "num_reset",
                                                       "num_try_blocking",
                                                       "get_bad_cube_time",
                                                       "rec_block_cube_time",
                                                       "propagate_forward_time",
                                                       "generalize_model_time",
                                                       "generalize_and_push_time",
                                                       "try_blocking_time",
                                                       "reset_time",
                                                       "clausify_time",
                                                       "preprocess_time",
                                                       "solve_time",
                                                       "solve_sat_time",
                                                       "solve_unsat_time",
                                                       "prove_time",
                                                       "memory_used_mb"}));
  // With one exact unsatisfiable call sampled the deviation divides by 1.
  Options o;
  o.ic3_sat_approx = -10;
  o.ic3_indgen_mic = true;
  auto t = testmodels::safe_toggle();
  IC3 approx(o, t.get(), 0);
  EXPECT_EQ(approx.prove(), 1);
  const std::vector<std::string> names = stat_names(approx);
  for (const char* n : {"num_solve_approx_calls", "avg_solve_unsat_decisions",
                        "stddev_solve_unsat_decisions", "num_mic_down_calls", "num_mic_up_calls",
                        "num_mic_abort", "num_added_ctgs", "mic_up_time", "ctg_time"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

TEST(IC3, KLiveness) {
  {
    auto m = testmodels::rising_latch();
    IC3 ic3(Options(), m.get(), 0);
    EXPECT_EQ(ic3.prove(), 1);
    EXPECT_EQ(stat(ic3, "live_reached_k"), "1");
    EXPECT_EQ(ic3.get_klive_counter().k, 1u);
    const AigMap none = ic3.get_klive_counter().getsubst(m.get(), 0);
    const AigMap all = ic3.get_klive_counter().getsubst(m.get(), 5);
    const literal v = ic3.get_klive_counter().latches[0];
    EXPECT_EQ(none.at(v), m->aigmgr()->aig_true());
    EXPECT_EQ(all.at(v), m->aigmgr()->aig_false());
  }
  {
    auto m = testmodels::toggling_latch();
    IC3 ic3(Options(), m.get(), 0);
    EXPECT_EQ(ic3.prove(), 0);
    Prover::Rows trace;
    EXPECT_EQ(ic3.get_counterexample_trace(&trace), 0);
    const literal t = m->statevars()[0];
    EXPECT_EQ(trace, (Prover::Rows{{AigManager::aig_not(t)}, {t}}));
  }
  {
    auto m = testmodels::toggling_latch();
    Options o;
    o.ic3_klive_bmc = false;
    o.ic3_klive_max = 2;
    o.verbosity = 2;
    IC3 ic3(o, m.get(), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ic3.prove(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "found counterexample\n"
              "reached bound on k counter for liveness property 0: 2\n");
    EXPECT_EQ(ic3.get_klive_counter().k, 2u);
  }
}

TEST(AbsIC3, RefinementStatistics) {
  for (bool by_bmc : {true, false}) {
    SCOPED_TRACE(by_bmc);
    for (int violated = 0; violated < 2; ++violated) {
      auto m = violated ? testmodels::counter(5) : counter_with_reset();
      Options o;
      o.aic3_ref_bmc = by_bmc;
      o.ic3_unroll = 0;
      AbsIC3 aic3(o, m.get(), 0);
      const int r = aic3.prove();
      const std::vector<std::string> names = stat_names(aic3);
      ASSERT_GE(names.size(), 7u);
      EXPECT_EQ(std::vector<std::string>(names.end() - 7, names.end()),
                (std::vector<std::string>{"num_refinements", "refinement_time",
                                          "min_refinement_vars", "max_refinement_vars",
                                          "avg_refinement_vars", "prove_time", "memory_used_mb"}));
      EXPECT_LE(std::stoi(stat(aic3, "min_refinement_vars")),
                std::stoi(stat(aic3, "max_refinement_vars")));
      EXPECT_NE(stat(aic3, "num_refinements"), "0");
      if (r == 0) {
        Prover::Rows trace;
        EXPECT_EQ(aic3.get_counterexample_trace(&trace), -1);
        testmodels::replay(*m, trace, ic3_bad_of(*m));
      } else {
        EXPECT_EQ(r, 1);
        Prover::Rows inv;
        EXPECT_TRUE(aic3.get_final_invariant(&inv));
        EXPECT_TRUE(testmodels::is_inductive_invariant(*m, inv, ic3_bad_of(*m)));
      }
    }
  }
}

// An obligation blocked at one level comes back at the next with the same
// successor, so a chain that reaches the first frame may have more steps
// than there are frames. Such a chain is checked like any other: a real
// one is the counterexample, a spurious one widens the abstraction. Left
// unchecked, the search met the same chain again and again.
class ChainAbsIC3 : public AbsIC3 {
 public:
  using AbsIC3::AbsIC3;
  using AbsIC3::is_cex;
  using IC3::new_frame;
};

TEST(AbsIC3, ChainLongerThanTheFrames) {
  struct Case {
    int length;  // obligations, from the first frame to the bad cube
    bool real;   // the counter reaches 5 by the chain's last step
  };
  for (const Case& c : {Case{7, true}, Case{4, false}, Case{2, false}}) {
    SCOPED_TRACE(c.length);
    auto m = testmodels::counter(5);
    Options o;
    o.ic3_unroll = 0;
    ChainAbsIC3 e(o, m.get(), 0);
    e.initialize();
    e.new_frame();
    e.new_frame();  // frames 0 and 1
    const Cube any;
    std::vector<std::unique_ptr<ProofObligation>> chain;
    for (int i = c.length - 1; i >= 0; --i)
      chain.emplace_back(new ProofObligation(&any, std::min(i, 1), c.length - i,
                                             chain.empty() ? nullptr : chain.back().get()));
    ProofObligationQueue queue;
    queue.push(chain.back().get());
    EXPECT_EQ(e.is_cex(queue), c.real);
    EXPECT_EQ(stat(e, "num_refinements"), "1");
    if (c.real) {
      Prover::Rows trace;
      EXPECT_EQ(e.get_counterexample_trace(&trace), -1);
      EXPECT_EQ(trace.size(), size_t(c.length));
      testmodels::replay(*m, trace, ic3_bad_of(*m));
    } else {
      EXPECT_TRUE(queue.empty());
      EXPECT_NE(stat(e, "max_refinement_vars"), "0");
    }
  }
}

}  // namespace
}  // namespace quorvex
