#include "quorvex/Interpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/AigCollapse.h"
#include "quorvex/Avy.h"
#include "quorvex/CnfConv.h"
#include "quorvex/ItpDar.h"
#include "quorvex/ItpMc.h"
#include "quorvex/ItpSeq.h"
#include "quorvex/SatSolver.h"

namespace quorvex {
namespace {

using testmodels::BoundRecorder;
using testmodels::Circuit;

bool satisfiable(AigManager* m, literal f) {
  std::unique_ptr<SatSolver> s(SatSolverFactory::get("cdcl")->new_satsolver(false));
  CnfConv conv(m, s.get(), false, false);
  s->add_clause({conv.clausify(f)});
  return s->solve({});
}

// The variable nodes of a formula's cone.
std::set<literal> support(literal f) {
  std::set<literal> vars;
  std::vector<literal> stack{aig_plain(f)};
  std::set<literal> seen;
  while (!stack.empty()) {
    const literal n = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    if (aig_is_and(n)) {
      stack.push_back(aig_plain(aig_node(n)->left));
      stack.push_back(aig_plain(aig_node(n)->right));
    } else if (aig_node(n)->left != 0) {  // not the constant
      vars.insert(n);
    }
  }
  return vars;
}

literal transition(Model& m) {
  AigManager& a = *m.aigmgr();
  literal t = m.constraint();
  for (literal s : m.statevars()) t = a.aig_and(t, a.aig_iff(m.next(s), m.next_value(s)));
  return t;
}

TEST(ItpUnroll, FramesAndMappingBack) {
  auto m = testmodels::counter(5);
  ItpUnroll u(m.get());
  AigManager& own = *u.manager();
  const literal b0 = m->statevars()[0], x = m->inputs()[0];
  EXPECT_EQ(aig_var_index(u.unroll(b0, 0)), aig_var_index(b0));
  const literal f1 = u.unroll(b0, 1), f2 = u.unroll(b0, 2);
  EXPECT_NE(aig_var_index(f1), aig_var_index(f2));
  EXPECT_GE(aig_var_index(f1), m->next_var_index());
  EXPECT_EQ(u.unroll(b0, 1), f1);
  EXPECT_NE(u.unroll(x, 1), u.unroll(x, 2));
  // A next-state variable at k is its latch at k + 1.
  EXPECT_EQ(u.unroll(m->next(b0), 1), f2);
  const literal t = transition(*m);
  const literal f = m->aigmgr()->aig_and(m->aigmgr()->aig_or(b0, x), m->statevars()[2]);
  for (int k : {0, 1, 5}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(u.base(u.unroll(f, k)), f);
    EXPECT_TRUE(u.debug_check_base(f, k));
  }
  EXPECT_TRUE(u.debug_check_unroll(t, 1, 3));
  EXPECT_EQ(u.base(own.aig_false()), m->aigmgr()->aig_false());
}

// Random splits of unrolled random circuits: A holds the initial states and
// the first j transitions, B the rest and a bad state at k. Each refutation's
// interpolant follows from A, contradicts B, and speaks only of the
// latches at frame j.
class RandomSplits : public testing::TestWithParam<unsigned> {};

TEST_P(RandomSplits, McMillanInterpolants) {
  int refuted = 0;
  for (unsigned seed = GetParam(); seed < GetParam() + 30; ++seed) {
    testmodels::RandomCase rc = testmodels::random_case(seed, false);
    Model& m = *rc.model;
    const literal init = m.init_relation(), t = transition(m);
    const literal bad =
        m.aigmgr()->aig_and(AigManager::aig_not(m.properties()[0].get_literal()), m.constraint());
    for (int k = 1; k <= 4; ++k) {
      for (int j = 1; j <= k; ++j) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " k " + std::to_string(k) + " j " +
                     std::to_string(j));
        ItpUnroll u(&m);
        AigManager& um = *u.manager();
        literal a = u.unroll(init, 0), b = u.unroll(bad, k);
        for (int i = 0; i < j; ++i) a = um.aig_and(a, u.unroll(t, i));
        for (int i = j; i < k; ++i) b = um.aig_and(b, u.unroll(t, i));
        std::unique_ptr<SatSolver> s(SatSolverFactory::get("cdcl")->new_satsolver(true));
        ItpManager mgr(&um, s.get(), false);
        const int ga = mgr.new_group(), gb = mgr.new_group();
        const SatLit la = mgr.clausify(a, ga), lb = mgr.clausify(b, gb);
        if (mgr.solve({la, lb})) continue;
        ++refuted;
        const literal over_model = mgr.interpolant_base(s->get_unsat_proof(), {gb}, &u);
        const literal itp = mgr.interpolant(s->get_unsat_proof(), {gb});
        EXPECT_FALSE(satisfiable(&um, um.aig_and(a, AigManager::aig_not(itp))));
        EXPECT_FALSE(satisfiable(&um, um.aig_and(itp, b)));
        for (literal v : support(itp)) {
          const literal origin = u.base(v);
          EXPECT_TRUE(m.is_statevar(origin)) << "interpolant reads a non-latch";
          EXPECT_EQ(u.unroll(origin, j), v) << "interpolant reads another frame";
        }
        // Mapped onto the model, it holds at frame j again.
        EXPECT_EQ(u.unroll(over_model, j), itp);
      }
    }
  }
  EXPECT_GE(refuted, 150);
}

INSTANTIATE_TEST_SUITE_P(ItpManager, RandomSplits, testing::Values(1u, 31u));

// One refutation of a path through every frame, each frame its own group,
// cut at every frame at once: with the B lists growing, shrinking and
// jumping, each interpolant is the one asked alone, follows from the groups
// left out and contradicts the listed ones (the lists are suffixes of the
// path, the splits the engines make).
TEST(ItpManager, EveryCutOfOneRefutation) {
  int refuted = 0;
  for (unsigned seed = 1; seed < 41; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testmodels::RandomCase rc = testmodels::random_case(seed, false);
    Model& m = *rc.model;
    const literal t = transition(m);
    const literal bad =
        m.aigmgr()->aig_and(AigManager::aig_not(m.properties()[0].get_literal()), m.constraint());
    const int k = 4;
    ItpUnroll u(&m);
    AigManager& um = *u.manager();
    std::unique_ptr<SatSolver> s(SatSolverFactory::get("cdcl")->new_satsolver(true));
    ItpManager mgr(&um, s.get(), false);
    std::vector<literal> part;
    std::vector<SatLit> roots;
    for (int i = 0; i <= k; ++i) {
      literal f = i < k ? u.unroll(t, i) : u.unroll(bad, k);
      if (i == 0) f = um.aig_and(f, u.unroll(m.init_relation(), 0));
      part.push_back(f);
      roots.push_back(mgr.clausify(f, mgr.new_group()));
    }
    if (mgr.solve(roots)) continue;
    ++refuted;
    std::vector<std::vector<int>> lists;
    for (int j = k; j >= 1; --j) {
      lists.push_back(lists.empty() ? std::vector<int>() : lists.back());
      lists.back().push_back(j);
    }
    for (int j = 2; j <= k; ++j) lists.push_back(std::vector<int>(lists[size_t(k - j)]));
    lists.push_back({k});
    lists.push_back({3, 4});
    lists.push_back({});
    const uint64_t proof = s->get_unsat_proof();
    const std::vector<literal> cuts = mgr.interpolants_base(proof, lists, nullptr);
    ASSERT_EQ(cuts.size(), lists.size());
    for (size_t c = 0; c < lists.size(); ++c) {
      SCOPED_TRACE("list " + std::to_string(c));
      EXPECT_EQ(cuts[c], mgr.interpolant(proof, lists[c]));
      literal a = um.aig_true(), b = um.aig_true();
      for (int g = 0; g <= k; ++g) {
        const bool in_b = std::count(lists[c].begin(), lists[c].end(), g) != 0;
        (in_b ? b : a) = um.aig_and(in_b ? b : a, part[size_t(g)]);
      }
      EXPECT_FALSE(satisfiable(&um, um.aig_and(a, AigManager::aig_not(cuts[c]))));
      EXPECT_FALSE(satisfiable(&um, um.aig_and(cuts[c], b)));
    }
    // Over the model: the same cuts with their frames dropped.
    const std::vector<literal> over_model = mgr.interpolants_base(proof, lists, &u);
    for (size_t c = 0; c < lists.size(); ++c)
      EXPECT_EQ(over_model[c], mgr.interpolant_base(proof, lists[c], &u));
  }
  EXPECT_GE(refuted, 10);
}

// A variable that joins the B side between two refutations changes the
// labels of the clauses over it that both refutations use: A is "x, x -> v,
// v -> w", B is "w -> not p" under the assumption p, and before the second
// solve B also reads v. Labels kept from the first refutation would give w
// again where labelling afresh reads v. v joins B through a clause of B's
// group, or, for cuts kept by key as a bound's cuts are, through a new group
// that the cut's list gains (the next bound's frame); the second call then
// cuts before the new group as well.
TEST(ItpManager, KeptLabelsFollowAVariableThatJoinsB) {
  auto m = testmodels::counter(0);
  ItpUnroll u(m.get());
  AigManager& um = *u.manager();
  const auto& l = m->statevars();
  const literal x = u.unroll(l[0], 0), v = u.unroll(l[1], 0), w = u.unroll(l[2], 0),
                p = u.unroll(l[0], 1), z = u.unroll(l[1], 1);
  const auto implies = [&](literal a, literal b) { return um.aig_or(AigManager::aig_not(a), b); };
  for (bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "keyed cuts" : "one list");
    // By keep: the first call's cut, then the second call's cuts.
    std::vector<literal> itp[2];
    for (int keep = 0; keep < 2; ++keep) {
      std::unique_ptr<SatSolver> s(SatSolverFactory::get("cdcl")->new_satsolver(true));
      ItpManager mgr(&um, s.get(), false);
      mgr.keep_partial_interpolants(keep != 0);
      const int ga = mgr.new_group(), gb = mgr.new_group();
      // Each its own root, so that the graph cannot fold them into x, v, w.
      for (literal f : {x, implies(x, v), implies(v, w)}) s->add_clause({mgr.clausify(f, ga)});
      s->add_clause({mgr.clausify(implies(w, AigManager::aig_not(p)), gb)});
      const SatLit assume = mgr.clausify(p, gb);
      ASSERT_FALSE(mgr.solve({assume}));
      const std::vector<int> first_key{1};
      itp[keep] = mgr.interpolants_base(s->get_unsat_proof(), {{gb}}, nullptr,
                                        by_key ? &first_key : nullptr);
      std::vector<std::vector<int>> lists{{gb}};
      std::vector<int> keys{1};
      if (by_key) {
        const int gc = mgr.new_group();
        s->add_clause({mgr.clausify(implies(v, z), gc)});
        lists = {{gc}, {gc, gb}};
        keys = {2, 1};
      } else {
        s->add_clause({mgr.clausify(implies(v, z), gb)});
      }
      ASSERT_FALSE(mgr.solve({assume}));
      for (literal c :
           mgr.interpolants_base(s->get_unsat_proof(), lists, nullptr, by_key ? &keys : nullptr))
        itp[keep].push_back(c);
    }
    EXPECT_EQ(itp[0][0], w);
    ASSERT_NE(itp[0].back(), w);
    EXPECT_EQ(support(itp[0].back()).count(v), 1u);
    EXPECT_EQ(itp[1], itp[0]);
  }
}

TEST(ItpManager, ExtremeSplits) {
  auto m = testmodels::safe_toggle();
  ItpUnroll u(m.get());
  AigManager& um = *u.manager();
  // A = z and t at frame 0, B = not z and t at frame 1: they share z alone.
  const literal z0 = u.unroll(m->statevars()[1], 0);
  const literal fa = um.aig_and(z0, u.unroll(m->statevars()[0], 0));
  const literal fb = um.aig_and(AigManager::aig_not(z0), u.unroll(m->statevars()[0], 1));
  std::unique_ptr<SatSolver> s(SatSolverFactory::get("cdcl")->new_satsolver(true));
  ItpManager mgr(&um, s.get(), false);
  const int g0 = mgr.new_group(), g1 = mgr.new_group();
  const SatLit a = mgr.clausify(fa, g0), b = mgr.clausify(fb, g1);
  // Clausifying again adds nothing and gives the same literal.
  EXPECT_EQ(mgr.clausify(fa, g0), a);
  EXPECT_EQ(mgr.lookup(fa, g0), a);
  EXPECT_EQ(mgr.num_groups(), 2);
  ASSERT_FALSE(mgr.solve({a, b}));
  EXPECT_EQ(mgr.interpolant(s->get_unsat_proof(), {}), um.aig_false());
  EXPECT_EQ(mgr.interpolant(s->get_unsat_proof(), {g0, g1}), um.aig_true());
  const literal itp = mgr.interpolant(s->get_unsat_proof(), {g1});
  EXPECT_FALSE(satisfiable(&um, AigManager::aig_not(um.aig_iff(itp, z0))));
}

// The cut encoding leaves a leaf out of a formula's clauses when the
// formula does not depend on it, yet the leaf keeps the label it was given.
// Asserting that leaf later in the same group must still count on that
// group's side: A is "x and not w", B is "y and w" with w first met inside a
// formula that does not need it, and the interpolant must refute B.
TEST(ItpManager, LeafLabelledButUnclausedStaysOnItsSide) {
  auto m = testmodels::counter(3);
  ItpUnroll u(m.get());
  AigManager& um = *u.manager();
  const literal x = u.unroll(m->statevars()[0], 0), y = u.unroll(m->statevars()[1], 0),
                w = u.unroll(m->statevars()[2], 0);
  const literal fa = um.aig_and(x, AigManager::aig_not(w));
  // y and not (not y and w and e), which is y, deep enough that the AIG
  // does not fold it.
  const literal e = u.unroll(m->inputs()[0], 0);
  const literal g = um.aig_and(um.aig_and(AigManager::aig_not(y), w), e);
  const literal only_y = um.aig_and(y, AigManager::aig_not(g));
  ASSERT_NE(only_y, y);
  std::unique_ptr<SatSolver> s(SatSolverFactory::get("cdcl")->new_satsolver(true));
  ItpManager mgr(&um, s.get(), false);
  const int ga = mgr.new_group(), gb = mgr.new_group();
  const SatLit a = mgr.clausify(fa, ga);
  const SatLit b1 = mgr.clausify(only_y, gb), b2 = mgr.clausify(w, gb);
  ASSERT_FALSE(mgr.solve({a, b1, b2}));
  const literal itp = mgr.interpolant(s->get_unsat_proof(), {gb});
  EXPECT_FALSE(satisfiable(&um, um.aig_and(fa, AigManager::aig_not(itp))));
  EXPECT_FALSE(satisfiable(&um, um.aig_and(itp, w)));
}

// Bounds of an incremental search, as the engines ask them: A is the
// initial states and the first transition, B every later transition and
// the bad states of the bound, switched on by a literal of the bound. The
// same steps go to two managers: one keeps its labels, and collapses its
// results, in the model's manager as the engines once did; the other
// builds them in its own manager, made anew after every call that grew it
// past its size (growth 0), and copies the collapsed results alone into
// the model's. Its results have the same functions, from labels kept
// across calls and across those rebuilds, and the model's manager gains no
// more nodes than the results' cones. The keyed lists cut every refutation
// as a sequence of frames does.
TEST(ItpManager, ResultsCollapsedApartFromTheModel) {
  int refuted = 0, rebuilds = 0;
  for (unsigned seed = 1; seed < 41; ++seed) {
    testmodels::RandomCase rc = testmodels::random_case(seed, false);
    Model& m = *rc.model;
    AigManager& mm = *m.aigmgr();
    const literal t = transition(m);
    const literal bad =
        mm.aig_and(AigManager::aig_not(m.properties()[0].get_literal()), m.constraint());
    for (bool by_key : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (by_key ? " keyed cuts" : " one list"));
      ItpUnroll u(&m);
      AigManager& um = *u.manager();
      AigCollapse collapser(&mm);
      std::unique_ptr<SatSolver> solvers[2];
      std::unique_ptr<ItpManager> mgrs[2];
      for (int i = 0; i < 2; ++i) {
        solvers[i].reset(SatSolverFactory::get("cdcl")->new_satsolver(true));
        mgrs[i].reset(new ItpManager(&um, solvers[i].get(), false));
        mgrs[i]->keep_partial_interpolants(true, &collapser);
        mgrs[i]->new_group();
        mgrs[i]->new_group();
      }
      auto space = std::make_shared<ItpLabelSpace>(0);
      mgrs[1]->collapse_results(space);
      const literal first = um.aig_and(u.unroll(m.init_relation(), 0), u.unroll(t, 0));
      for (int i = 0; i < 2; ++i) solvers[i]->add_clause({mgrs[i]->clausify(first, 0)});
      literal suffix = um.aig_true();
      for (int k = 1; k <= 5; ++k) {
        const literal query = um.aig_and(suffix, u.unroll(bad, k));
        suffix = um.aig_and(suffix, u.unroll(t, k));
        SatLit on[2];
        bool sat[2];
        for (int i = 0; i < 2; ++i) {
          on[i] = solvers[i]->new_var();
          mgrs[i]->set_group(on[i], 1);
          solvers[i]->add_clause({-on[i], mgrs[i]->clausify(query, 1)});
          sat[i] = mgrs[i]->solve({on[i]});
        }
        ASSERT_EQ(sat[0], sat[1]);
        if (sat[0]) break;
        ++refuted;
        std::vector<std::vector<int>> lists{{1}};
        std::vector<int> keys{1};
        if (by_key) {
          lists = {{1}, {}, {0, 1}};
          keys = {1, 2, 3};
        }
        const size_t before = mm.num_nodes();
        const std::vector<literal> apart = mgrs[1]->interpolants_base(
            solvers[1]->get_unsat_proof(), lists, &u, by_key ? &keys : nullptr);
        EXPECT_LE(mm.num_nodes() - before, AigCollapse::cone_ands(apart));
        std::vector<literal> kept = mgrs[0]->interpolants_base(solvers[0]->get_unsat_proof(), lists,
                                                               &u, by_key ? &keys : nullptr);
        ASSERT_EQ(apart.size(), kept.size());
        for (size_t c = 0; c < kept.size(); ++c) {
          kept[c] = collapser.collapse(kept[c]);
          EXPECT_FALSE(satisfiable(&mm, AigManager::aig_not(mm.aig_iff(apart[c], kept[c]))))
              << "bound " << k << " list " << c;
        }
        for (int i = 0; i < 2; ++i) solvers[i]->add_clause({-on[i]});
      }
      rebuilds += space->num_rebuilds();
    }
  }
  EXPECT_GE(refuted, 100);
  EXPECT_GE(rebuilds, 10);
}

TEST(ItpMc, BoundsProgressAndTraces) {
  {
    // Bad at once: one plain SAT call, a one-step trace, no progress line.
    auto m = testmodels::counter(0);
    Options o;
    o.verbosity = 1;
    ItpMc e(o, m.get(), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(e.prove(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    Prover::Rows trace;
    EXPECT_EQ(e.get_counterexample_trace(&trace), -1);
    EXPECT_EQ(trace.size(), 1u);
  }
  {
    // A line of four latches fed by 0 needs bound 4: cut at 2, each bound
    // makes one interpolant and then meets an over-approximated bad state.
    auto m = testmodels::zero_pipeline(4);
    Options o;
    o.maxdepth = 2;
    o.verbosity = 1;
    BoundRecorder bounds;
    ItpMc e(o, m.get(), 0);
    e.set_search_bound_callback(&bounds);
    testing::internal::CaptureStdout();
    EXPECT_EQ(e.prove(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1: ..\n2: ..\n");
    EXPECT_EQ(bounds.seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(e.get_stats()[0], (std::pair<std::string, std::string>{"reached_depth", "2"}));
    Prover::Rows none;
    EXPECT_EQ(e.get_counterexample_trace(&none), -2);
  }
  for (int reset : {-1, 3}) {
    // Unbounded it proves the property at bound 4; with resets after three
    // bounds and interpolants, the proof solver is rebuilt once on the way.
    auto m = testmodels::zero_pipeline(4);
    Options o;
    o.ic3_sat_reset = reset;
    ItpMc e(o, m.get(), 0);
    EXPECT_EQ(e.prove(), 1);
    const Stats s = e.get_stats();
    EXPECT_EQ(s[0].second, "4");
    EXPECT_EQ(s[2], (std::pair<std::string, std::string>{"num_resets", reset > 0 ? "1" : "0"}));
    Prover::Rows none;
    EXPECT_FALSE(e.get_final_invariant(&none));
    EXPECT_EQ(e.get_counterexample_trace(&none), -2);
  }
}

int stat_of(Prover& p, const std::string& name) {
  for (const auto& [n, v] : p.get_stats())
    if (n == name) return std::stoi(v);
  return -1;
}

TEST(ItpMc, NarrowWindowClosesOnPeriodicDistances) {
  // Two latches from 0 that both toggle: only 00 and 11 are reachable, bad
  // is a and not b, so the property holds. From the unreachable 10 a bad
  // state lies at every even distance, from 01 at every odd one: a window
  // of one frame lets each bound's interpolant keep the state of the other
  // parity, which the next widening reaches bad from, bound after bound.
  Circuit c;
  const unsigned a = c.latch(), b = c.latch();
  c.set_latch(a, Circuit::neg(a));
  c.set_latch(b, Circuit::neg(b));
  aiger_add_bad(c.a, c.and_(a, Circuit::neg(b)), nullptr);
  auto m = c.load();
  for (int window : {0, 1, 2, 3}) {
    SCOPED_TRACE(window);
    Options o;
    o.itp_bad_window = window;
    o.maxdepth = 40;
    ItpMc e(o, m.get(), 0);
    EXPECT_EQ(e.prove(), 1);
    // A window of one frame has grown to two by bound 9.
    EXPECT_LE(stat_of(e, "reached_depth"), 9);
  }
}

TEST(ItpDar, ProgressAndIterations) {
  {
    // A line of four latches: each iteration strengthens locally, one more
    // forward interpolant each time, until the forward sequence closes.
    auto m = testmodels::zero_pipeline(4);
    Options o;
    o.verbosity = 1;
    ItpDar e(o, m.get(), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(e.prove(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0: +-\n2: ++-\n3: +++-\n4: ++++-\n5: \n");
    EXPECT_EQ(stat_of(e, "reached_depth"), 3);
    EXPECT_EQ(stat_of(e, "num_loc_strengthen"), 4);
    EXPECT_EQ(stat_of(e, "num_glb_strengthen"), 0);
    Prover::Rows none;
    EXPECT_FALSE(e.get_final_invariant(&none));
    EXPECT_EQ(e.get_counterexample_trace(&none), -2);
  }
  // Every iteration strengthens once, locally or globally.
  for (const testmodels::VerdictCase& c : testmodels::verdict_cases()) {
    auto m = c.make();
    if (m->properties()[0].get_kind() != Property::SAFETY) continue;
    SCOPED_TRACE(c.name);
    ItpDar e(Options(), m.get(), 0);
    const int r = e.prove();
    EXPECT_EQ(r, c.holds ? 1 : 0);
    if (stat_of(e, "num_sat_checks") == 1) continue;  // bad at once
    EXPECT_EQ(stat_of(e, "num_loc_strengthen") + stat_of(e, "num_glb_strengthen"),
              stat_of(e, "reached_depth") + 1);
  }
}

// The sequences of a run, open to the tests.
class DarProbe : public ItpDar {
 public:
  using ItpDar::bwd;
  using ItpDar::bwd_fix;
  using ItpDar::fixpoint;
  using ItpDar::fwd;
  using ItpDar::fwd_fix;
  using ItpDar::ItpDar;
  using ItpDar::num_fixpoint_rebuilds;
  AigManager& frames() { return *unroller->manager(); }
};

// The self-checks hold on what every run of the random table leaves, and
// each fails on a sequence or interpolant spoilt the way it guards against.
TEST(ItpDar, SelfChecksOnRandomRuns) {
  int checked = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    testmodels::RandomCase rc = testmodels::random_case(seed, false);
    DarProbe e(Options(), rc.model.get(), 0);
    const int r = e.prove();
    if (e.fwd.size() < 2) continue;
    SCOPED_TRACE(seed);
    EXPECT_EQ(r, rc.holds ? 1 : 0);
    EXPECT_TRUE(e.debug_check_rs(false));
    EXPECT_TRUE(e.debug_check_rs(true));
    const int last = int(e.fwd.size()) - 1;
    AigManager& um = e.frames();
    const literal yes = um.aig_true(), no = um.aig_false();
    // Where no step leaves the initial states every check holds vacuously.
    if (e.debug_check_loc_itp(0, 0, no, false)) continue;
    ++checked;
    for (int i = 0; i < last; ++i) {
      // F_(i+1) holds the successors of F_i and no bad state (B_0).
      EXPECT_TRUE(e.debug_check_loc_itp(i, i, e.fwd[size_t(i + 1)], false)) << i;
      EXPECT_FALSE(e.debug_check_loc_itp(i, i, no, false)) << i;
      if (!satisfiable(rc.model->aigmgr(),
                       AigManager::aig_not(rc.model->properties()[0].get_literal())))
        continue;
      EXPECT_FALSE(e.debug_check_loc_itp(i, i, yes, false)) << i;
    }
    for (int k = 1; k <= last; ++k) {
      // F_k holds every state k steps from the initial ones and no bad one.
      EXPECT_TRUE(e.debug_check_glb_itp(k - 1, k, k, e.fwd[size_t(k)])) << k;
      EXPECT_FALSE(e.debug_check_glb_itp(k - 1, k, k, no)) << k;
    }
    EXPECT_FALSE(e.debug_check_loc_itp(last + 1, last + 1, e.fwd[0], false));
    const std::vector<literal> kept = e.fwd;
    e.fwd[1] = e.fwd[0] == no ? yes : no;
    EXPECT_FALSE(e.debug_check_rs(false));
    e.fwd = kept;
    e.fwd[0] = no;
    EXPECT_FALSE(e.debug_check_rs(false));
    e.bwd.push_back(yes);
    EXPECT_FALSE(e.debug_check_rs(true));
  }
  EXPECT_GE(checked, 10);
}

// The nodes of the sequence's cone that conv has a variable for.
size_t encoded_cone(CnfConv& conv, const std::vector<literal>& seq) {
  std::set<literal> seen;
  std::vector<literal> stack(seq);
  size_t n = 0;
  while (!stack.empty()) {
    const literal x = aig_plain(stack.back());
    stack.pop_back();
    if (aig_node(x)->left == 0 || !seen.insert(x).second) continue;
    n += conv.lookup(x) != 0;
    if (aig_is_and(x)) {
      stack.push_back(aig_node(x)->left);
      stack.push_back(aig_node(x)->right);
    }
  }
  return n;
}

// The variables of a containment solver's encoding that no element of the
// sequence uses any more.
size_t retired(CnfConv& conv, const std::vector<literal>& seq) {
  return conv.num_vars() - encoded_cone(conv, seq);
}

// An n-bit counter from 0 that counts when its input is high and wraps to
// 0 after the value wrap; bad at the value 2^n - 1, which it never reaches.
std::unique_ptr<Model> wrapping_counter(unsigned n, unsigned wrap) {
  Circuit c;
  const unsigned en = c.input();
  std::vector<unsigned> b(n);
  for (unsigned& x : b) x = c.latch();
  unsigned at_wrap = 1, all = 1;
  for (unsigned i = 0; i < n; ++i) {
    at_wrap = c.and_(at_wrap, (wrap >> i) & 1 ? b[i] : Circuit::neg(b[i]));
    all = c.and_(all, b[i]);
  }
  unsigned carry = en;
  for (unsigned x : b) {
    c.set_latch(x, c.and_(Circuit::neg(c.and_(en, at_wrap)), c.xor_(x, carry)));
    carry = c.and_(x, carry);
  }
  aiger_add_bad(c.a, all, nullptr);
  return c.load();
}

// A strengthened element leaves the encoding of the formula it replaced in
// the containment solver of its sequence. The solver is kept while that
// retired part stays within a quarter of the live one and rebuilt past it;
// a rebuilt solver holds what the sequence needs and nothing else.
TEST(ItpDar, ContainmentSolversDropRetiredElements) {
  for (unsigned wrap : {19u, 26u}) {
    SCOPED_TRACE(wrap);
    // Dozens of iterations, most of them strengthening earlier elements.
    auto m = wrapping_counter(5, wrap);
    DarProbe e(Options(), m.get(), 0);
    ASSERT_EQ(e.prove(), 1);
    EXPECT_GE(e.num_fixpoint_rebuilds, 1);
    // The forward check is the last step of a proof.
    CnfConv* conv = e.fwd_fix.conv.get();
    EXPECT_LE(4 * retired(*conv, e.fwd), encoded_cone(*conv, e.fwd));
    // The backward sequence may have changed since its last check.
    e.fixpoint(false);
    EXPECT_LE(4 * retired(*e.bwd_fix.conv, e.bwd), encoded_cone(*e.bwd_fix.conv, e.bwd));

    // A check of an unchanged sequence reuses the solver and its encoding.
    const int rebuilds = e.num_fixpoint_rebuilds;
    const size_t vars = conv->num_vars();
    EXPECT_TRUE(e.fixpoint(true));
    EXPECT_EQ(e.fwd_fix.conv.get(), conv);
    EXPECT_EQ(conv->num_vars(), vars);
    // Growing the sequence by an element over encoded nodes retires nothing.
    AigManager& um = e.frames();
    const size_t dropped = retired(*conv, e.fwd);
    e.fwd.push_back(um.aig_or(e.fwd[1], e.fwd[2]));
    e.fixpoint(true);
    EXPECT_EQ(e.num_fixpoint_rebuilds, rebuilds);
    EXPECT_EQ(retired(*e.fwd_fix.conv, e.fwd), dropped);
    // Elements replaced by constants retire all but the initial states.
    e.fwd = {e.fwd[0], um.aig_true()};
    EXPECT_FALSE(e.fixpoint(true));
    EXPECT_EQ(e.num_fixpoint_rebuilds, rebuilds + 1);
    EXPECT_EQ(retired(*e.fwd_fix.conv, e.fwd), 0u);
  }
}

TEST(ItpSeq, DepthsTracesAndStatistics) {
  {
    // A line of six latches fed by 0, cut at depth 3.
    auto m = testmodels::zero_pipeline(6);
    Options o;
    o.maxdepth = 3;
    o.verbosity = 1;
    ItpSeq e(o, m.get(), 0);
    BoundRecorder b;
    e.set_search_bound_callback(&b);
    testing::internal::CaptureStdout();
    EXPECT_EQ(e.prove(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "....\n");
    EXPECT_EQ(b.seen, (std::vector<int>{1, 2, 3}));
    std::vector<std::string> names;
    for (const auto& [n, v] : e.get_stats()) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"reached_depth", "num_sat_checks",
                                               "num_fixpoint_checks", "num_interpolants",
                                               "clausify_time", "solve_time", "itp_time",
                                               "fixpoint_time", "prove_time", "memory_used_mb"}));
    EXPECT_EQ(stat_of(e, "reached_depth"), 3);
    // One interpolant per frame of every refuted depth; the first fixpoint
    // check has a single element and asks nothing.
    EXPECT_EQ(stat_of(e, "num_interpolants"), 1 + 2 + 3);
    EXPECT_EQ(stat_of(e, "num_fixpoint_checks"), 3);
    Prover::Rows none;
    EXPECT_EQ(e.get_counterexample_trace(&none), -2);
  }
  {
    // The counter reaches 5 after five steps: depths up to 4 are refuted.
    auto m = testmodels::counter(5);
    ItpSeq e(Options(), m.get(), 0);
    EXPECT_EQ(e.prove(), 0);
    EXPECT_EQ(stat_of(e, "reached_depth"), 4);
    Prover::Rows trace;
    EXPECT_EQ(e.get_counterexample_trace(&trace), -1);
    EXPECT_EQ(trace.size(), 6u);
    testmodels::replay(*m, trace, AigManager::aig_not(m->properties()[0].get_literal()));
  }
  {
    // Bad at once: one SAT check, one step, nothing printed.
    auto m = testmodels::counter(0);
    Options o;
    o.verbosity = 1;
    ItpSeq e(o, m.get(), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(e.prove(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(stat_of(e, "num_sat_checks"), 1);
    Prover::Rows trace;
    EXPECT_EQ(e.get_counterexample_trace(&trace), -1);
    EXPECT_EQ(trace.size(), 1u);
  }
}

class SeqProbe : public ItpSeq {
 public:
  using ItpSeq::fix;
  using ItpSeq::fixpoint;
  using ItpSeq::ItpSeq;
  using ItpSeq::num_fixpoint_rebuilds;
  using ItpSeq::reach;
};

// Each bound strengthens the elements in place, which leaves the encodings
// of the formulas they replaced behind: the containment solver keeps them
// within a quarter of the live ones, and a check of an unchanged sequence
// keeps the solver.
TEST(ItpSeq, ContainmentSolverDropsRetiredElements) {
  for (unsigned wrap : {19u, 26u}) {
    SCOPED_TRACE(wrap);
    auto m = wrapping_counter(5, wrap);
    SeqProbe e(Options(), m.get(), 0);
    ASSERT_EQ(e.prove(), 1);
    EXPECT_GE(e.num_fixpoint_rebuilds, 1);
    CnfConv* conv = e.fix.conv.get();
    EXPECT_LE(4 * retired(*conv, e.reach), encoded_cone(*conv, e.reach));
    const int rebuilds = e.num_fixpoint_rebuilds;
    const size_t vars = conv->num_vars();
    EXPECT_TRUE(e.fixpoint());
    EXPECT_EQ(e.fix.conv.get(), conv);
    EXPECT_EQ(conv->num_vars(), vars);
    // Elements replaced by constants retire all but the first.
    e.reach = {e.reach[0], m->aigmgr()->aig_true()};
    EXPECT_FALSE(e.fixpoint());
    EXPECT_EQ(e.num_fixpoint_rebuilds, rebuilds + 1);
    EXPECT_EQ(retired(*e.fix.conv, e.reach), 0u);
  }
}

// At the fixpoint, the initial states and the elements before the one that
// fell inside the others form an inductive invariant, which the self-check
// accepts; it is left as the sequence's last element.
testing::AssertionResult check_sequence_invariant(SeqProbe& e, Model& m) {
  AigManager& am = *m.aigmgr();
  literal before = am.aig_false();
  size_t i = 0;
  for (; i < e.reach.size(); ++i) {
    if (i > 0 && !satisfiable(&am, am.aig_and(e.reach[i], AigManager::aig_not(before)))) break;
    before = am.aig_or(before, e.reach[i]);
  }
  if (i == e.reach.size()) return testing::AssertionFailure() << "no element inside the others";
  e.reach.push_back(am.aig_or(m.init_relation(), before));
  if (!e.debug_check_invar(e.reach.size() - 1))
    return testing::AssertionFailure() << "not an inductive invariant";
  return testing::AssertionSuccess();
}

// The self-check accepts that invariant, and refuses a set that misses the
// initial states, meets a bad state or is left by a transition.
TEST(ItpSeq, InvariantSelfCheck) {
  int checked = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    testmodels::RandomCase rc = testmodels::random_case(seed, false);
    if (!rc.holds) continue;
    SCOPED_TRACE(seed);
    Model& m = *rc.model;
    AigManager& am = *m.aigmgr();
    SeqProbe e(Options(), &m, 0);
    ASSERT_EQ(e.prove(), 1);
    ASSERT_TRUE(check_sequence_invariant(e, m));
    if (!satisfiable(&am, am.aig_and(m.init_relation(), m.constraint()))) continue;
    e.reach.push_back(am.aig_false());
    EXPECT_FALSE(e.debug_check_invar(e.reach.size() - 1));
    ++checked;
  }
  EXPECT_GE(checked, 10);
  // Never all ones, but a state outside the reachable ones steps into it.
  auto m = testmodels::counter_with_reset();
  SeqProbe e(Options(), m.get(), 0);
  ASSERT_EQ(e.prove(), 1);
  const literal prop = m->properties()[0].get_literal();
  e.reach.push_back(prop);
  EXPECT_FALSE(e.debug_check_invar(e.reach.size() - 1));
  e.reach.push_back(m->aigmgr()->aig_true());
  EXPECT_FALSE(e.debug_check_invar(e.reach.size() - 1));
  EXPECT_FALSE(e.debug_check_invar(e.reach.size()));
}

// Runs that collect the model's nodes at every chance they give (the test
// build catches any read of a freed node) end as they must, and what the
// sequence holds at its fixpoint is still an invariant.
TEST(ItpSeq, ModelNodesCollectedAtEveryBound) {
  for (unsigned wrap : {19u, 26u}) {
    SCOPED_TRACE(wrap);
    auto collecting = [wrap]() {
      auto m = wrapping_counter(5, wrap);
      m->aigmgr()->set_collection_due(0, 1);
      return m;
    };
    auto m1 = collecting(), m2 = collecting(), m3 = collecting();
    // A table that kept a freed node rather keeps a run from ending than
    // ends it wrongly: the bound makes that a failure.
    Options o;
    o.maxdepth = 40;
    ItpMc itp(o, m1.get(), 0);
    ItpDar dar(o, m2.get(), 0);
    SeqProbe seq(o, m3.get(), 0);
    EXPECT_EQ(itp.prove(), 1);
    EXPECT_EQ(dar.prove(), 1);
    ASSERT_EQ(seq.prove(), 1);
    for (Model* m : {m1.get(), m2.get(), m3.get()}) EXPECT_GT(m->aigmgr()->num_freed(), 0u);
    EXPECT_TRUE(check_sequence_invariant(seq, *m3));
  }
}

class AvyProbe : public Avy {
 public:
  using Avy::Avy;
  using Avy::frames;
  using Avy::itps;
};

// After a proof, the frames (without the empty one opened last) and the
// last interpolants pass the self-checks; sequences spoilt at each of the
// three conditions fail them.
TEST(Avy, SelfChecks) {
  int checked = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    testmodels::RandomCase rc = testmodels::random_case(seed, false);
    if (!rc.holds) continue;
    Model& m = *rc.model;
    AigManager& am = *m.aigmgr();
    if (!satisfiable(&am, am.aig_and(m.init_relation(), m.constraint()))) continue;
    SCOPED_TRACE(seed);
    AvyProbe e(Options(), &m, 0);
    if (e.prove() != 1) continue;  // inputs in the initial states
    ++checked;
    AvyIC3::Frames f = e.frames;
    f.pop_back();
    EXPECT_TRUE(e.debug_check_trace(f));
    EXPECT_TRUE(e.debug_check_interpolants(e.itps));
    std::vector<literal> spoilt = e.itps;
    spoilt[0] = am.aig_false();
    EXPECT_FALSE(e.debug_check_interpolants(spoilt));
    f[0].push_back(Cube{m.statevars()[0]});
    EXPECT_FALSE(e.debug_check_trace(f));
    EXPECT_FALSE(e.debug_check_safe({am.aig_false()}));
  }
  EXPECT_GE(checked, 10);
  // Safe, yet the property alone is left by a step (from 6 to 7).
  auto m = testmodels::counter_with_reset();
  AvyProbe e(Options(), m.get(), 0);
  ASSERT_EQ(e.prove(), 1);
  const literal prop = m->properties()[0].get_literal(), yes = m->aigmgr()->aig_true();
  EXPECT_TRUE(e.debug_check_safe({m->init_relation(), prop}));
  EXPECT_FALSE(e.debug_check_safe({m->init_relation(), prop, prop, prop, prop, prop, prop, prop}));
  EXPECT_FALSE(e.debug_check_safe({m->init_relation(), yes}));
}

TEST(Avy, RefusalsTracesAndInvariants) {
  struct Case {
    std::unique_ptr<Model> (*make)();
    int result;
    const char* output;
  };
  const Case cases[] = {
      {testmodels::toggling_latch, 2, "Avy does not support liveness properties yet\n"},
      // The constraint reads the input, so the initial states do too.
      {testmodels::constrained_input, 2, "Avy does not support inputs in init\n"},
      {[] { return testmodels::counter(0); }, 0, ""},
  };
  for (const Case& c : cases) {
    auto m = c.make();
    Options o;
    o.verbosity = 1;
    Avy e(o, m.get(), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(e.prove(), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    Prover::Rows trace;
    EXPECT_EQ(e.get_counterexample_trace(&trace), c.result == 0 ? -1 : -2);
    EXPECT_EQ(trace.size(), c.result == 0 ? 1u : 0u);
  }
  auto m = testmodels::counter_with_reset();
  Avy e(Options(), m.get(), 0);
  ASSERT_EQ(e.prove(), 1);
  Prover::Rows inv;
  ASSERT_TRUE(e.get_final_invariant(&inv));
  EXPECT_TRUE(testmodels::is_inductive_invariant(
      *m, inv, AigManager::aig_not(m->properties()[0].get_literal())));
  std::vector<std::string> names;
  for (const auto& [n, v] : e.get_stats()) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"reached_depth", "num_interpolants", "clausify_time",
                                             "solve_time", "itp_time", "ic3_time", "prove_time",
                                             "memory_used_mb"}));
  AvyIC3 inner(Options(), m.get(), 0);
  EXPECT_TRUE(inner.get_stats().empty());
  EXPECT_EQ(inner.prove(), 2);
}

}  // namespace
}  // namespace quorvex
