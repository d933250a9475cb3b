#include "quorvex/SeqSimpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/Coi.h"
#include "quorvex/Error.h"
#include "quorvex/IC3.h"
#include "quorvex/L2S.h"
#include "quorvex/LiveConstraintExtractor.h"
#include "quorvex/ProofChecker.h"

namespace quorvex {
namespace {

using testmodels::Circuit;

literal seq_simpl_neg(literal l) {
  return AigManager::aig_not(l);
}

std::string seq_simpl_output_of(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Two latches and an input: a' = x, b' = b, c' = a and b; properties on a
// and on c.
struct SmallModel {
  std::unique_ptr<Model> m;
  literal x, a, b, c;
  SmallModel() {
    Circuit k;
    const unsigned x0 = k.input(), a0 = k.latch(), b0 = k.latch(), c0 = k.latch();
    k.set_latch(a0, x0);
    k.set_latch(b0, b0);
    k.set_latch(c0, k.and_(a0, b0));
    aiger_add_bad(k.a, a0, nullptr);
    aiger_add_bad(k.a, c0, nullptr);
    m = k.load();
    x = m->inputs()[0];
    a = m->statevars()[0];
    b = m->statevars()[1];
    c = m->statevars()[2];
  }
};

TEST(CopyWithSubst, SubstitutionsKeepVariableIndices) {
  SmallModel s;
  AigManager& from = *s.m->aigmgr();
  {
    // b replaced by false: it still is a latch of the copy, but c's
    // next-state function reads false.
    Model dst(nullptr);
    AigMap subst{{s.b, from.aig_false()}, {s.x, from.aig_true()}};
    copy_with_subst(*s.m, dst, subst, nullptr, nullptr, nullptr);
    ASSERT_EQ(dst.statevars().size(), 3u);
    EXPECT_EQ(aig_var_index(dst.statevars()[1]), aig_var_index(s.b));
    EXPECT_EQ(dst.next_value(dst.statevars()[2]), dst.aigmgr()->aig_false());
    // The input listed in the map is copied as itself.
    EXPECT_EQ(dst.next_value(dst.statevars()[0]), dst.inputs()[0]);
  }
  {
    // b replaced by not a: c' becomes a and not a, that is false.
    Model dst(nullptr);
    AigMap subst{{s.b, seq_simpl_neg(s.a)}};
    copy_with_subst(*s.m, dst, subst, nullptr, nullptr, nullptr);
    EXPECT_EQ(subst[s.b], seq_simpl_neg(dst.aigmgr()->aig_var(aig_var_index(s.a))));
    EXPECT_EQ(dst.next_value(dst.statevars()[2]), dst.aigmgr()->aig_false());
  }
}

TEST(Coi, ConeOfTheRequestedProperties) {
  SmallModel s;
  Coi coi(s.m.get());
  // All properties: everything stays.
  Model* all = coi.simplify({});
  EXPECT_EQ(all->statevars().size(), 3u);
  EXPECT_EQ(all->properties().size(), 2u);
  // The cone of "not a" holds a and x only; the property on c is dropped.
  Model* cone = coi.simplify({s.m->properties()[0]});
  EXPECT_EQ(cone->statevars().size(), 1u);
  EXPECT_EQ(cone->inputs().size(), 1u);
  ASSERT_EQ(cone->properties().size(), 1u);
  EXPECT_EQ(cone->properties()[0].get_kind(), Property::SAFETY);
  // The cone of "not c" holds all of it, and the property on a stays too,
  // in its place, although it was not asked for.
  Model* both = coi.simplify({s.m->properties()[1]});
  EXPECT_EQ(both->statevars().size(), 3u);
  EXPECT_EQ(both->properties().size(), 2u);
  EXPECT_EQ(both->properties()[0].get_literal(), seq_simpl_neg(both->statevars()[0]));
}

TEST(SeqSimpl, TdDepth) {
  struct Case {
    int td, td_min, x, depth;
  };
  const Case cases[] = {{5, 0, 3, 3}, {5, 0, 8, 5}, {5, 0, 0, -1}, {5, 0, -1, -1},
                        {5, 3, 1, 3}, {0, 3, 7, 3}, {0, 0, 7, -1}, {0, 3, -1, 3}};
  auto m = testmodels::safe_toggle();
  for (const Case& c : cases) {
    Options o;
    o.simpl_td = c.td;
    o.simpl_td_min = c.td_min;
    SeqSimpl s(o, m.get());
    EXPECT_EQ(s.compute_td_depth(c.x), c.depth) << c.td << " " << c.td_min << " " << c.x;
    EXPECT_EQ(s.compute_td_depth(s.compute_td_depth(c.x)), c.depth);
  }
}

TEST(SeqSimpl, VanEijkMessages) {
  Options o;
  o.verbosity = 2;
  {
    Circuit k;  // no latch
    aiger_add_bad(k.a, k.input(), nullptr);
    auto m = k.load();
    SeqSimpl s(o, m.get());
    Model dst(nullptr);
    EXPECT_EQ(seq_simpl_output_of([&] { EXPECT_FALSE(s.do_simpl_vaneijk(*m, dst)); }),
              "vaneijk: no simplification possible\n");
  }
  {
    Circuit k;  // no constant initial value
    const unsigned l = k.latch();
    k.set_latch(l, Circuit::neg(l), l);
    aiger_add_bad(k.a, l, nullptr);
    auto m = k.load();
    SeqSimpl s(o, m.get());
    Model dst(nullptr);
    EXPECT_EQ(seq_simpl_output_of([&] { EXPECT_FALSE(s.do_simpl_vaneijk(*m, dst)); }),
              "vaneijk: no simplification possible\n");
    EXPECT_EQ(dst.statevars().size(), 1u);
  }
  {
    auto m = testmodels::toggling_latch();  // a single latch starting at 0
    SeqSimpl s(o, m.get());
    Model dst(nullptr);
    EXPECT_EQ(seq_simpl_output_of([&] { EXPECT_FALSE(s.do_simpl_vaneijk(*m, dst)); }),
              "vaneijk: reached trivial eq classes\n");
  }
}

// a from 0 and b from 1 with b' = not a': Van Eijk replaces b by not a.
TEST(SeqSimpl, VanEijkFindsComplementedLatches) {
  Circuit k;
  const unsigned x = k.input(), a = k.latch(), b = k.latch();
  const unsigned f = k.and_(x, a);
  k.set_latch(a, f);
  k.set_latch(b, Circuit::neg(f), 1);
  aiger_add_bad(k.a, b, nullptr);
  auto m = k.load();
  Options o;
  o.simpl = 2;
  SeqSimpl s(o, m.get());
  Model* out = s.simplify();
  // Only a is left, and the property "not b" reads "a".
  ASSERT_EQ(out->statevars().size(), 1u);
  EXPECT_EQ(out->properties()[0].get_literal(), out->statevars()[0]);
  // The equivalence invariant says b iff not a.
  std::map<literal, bool> val{{m->statevars()[0], true}, {m->statevars()[1], false}};
  EXPECT_TRUE(testmodels::eval(*m, s.get_simpl_invariant(false), val));
  val[m->statevars()[1]] = true;
  EXPECT_FALSE(testmodels::eval(*m, s.get_simpl_invariant(false), val));
}

// Inputs x, y, z; latches from 0 unless said: a' = x, b' = x and c,
// c' = c from 1, k' = k, a2' = y, b2' = y and c, p' = (x and y) and z,
// q' = x and (y and z). Random simulation cannot tell a from b, a2 from b2,
// p from q, nor k from not c. The first induction step splits the first
// two pairs (c is not known constant there) and, without SAT sweeping, p
// from q; the second step reaches the fixpoint that replaces k by not c.
std::unique_ptr<Model> van_eijk_model() {
  Circuit k;
  const unsigned x = k.input(), y = k.input(), z = k.input();
  const unsigned a = k.latch(), b = k.latch(), c = k.latch(), st = k.latch(), a2 = k.latch(),
                 b2 = k.latch(), p = k.latch(), q = k.latch();
  k.set_latch(a, x);
  k.set_latch(b, k.and_(x, c));
  k.set_latch(c, c, 1);
  k.set_latch(st, st);
  k.set_latch(a2, y);
  k.set_latch(b2, k.and_(y, c));
  k.set_latch(p, k.and_(k.and_(x, y), z));
  k.set_latch(q, k.and_(x, k.and_(y, z)));
  const unsigned bad = k.or_(k.or_(st, k.and_(a, Circuit::neg(b))),
                             k.or_(k.and_(a2, Circuit::neg(b2)), k.and_(p, Circuit::neg(q))));
  aiger_add_bad(k.a, bad, nullptr);
  return k.load();
}

TEST(SeqSimpl, VanEijkIterationBoundAndSatSweeping) {
  auto m = van_eijk_model();
  ASSERT_EQ(m->statevars().size(), 8u);
  struct Case {
    int max_iter, sat, max_calls;
    bool simplified;
    size_t latches;
    const char* sweep_line;  // at verbosity 2
  };
  const Case cases[] = {
      // The bound stops the induction before its fixpoint at any verbosity.
      {1, 0, 1000, false, 8, "vaneijk: sat_eq_calls/good = 0/0, time = "},
      {2, 0, 1000, true, 7, "vaneijk: sat_eq_calls/good = 0/0, time = "},
      {0, 0, 1000, true, 7, "vaneijk: sat_eq_calls/good = 0/0, time = "},
      // Sweeping proves p and q equal in both steps: with q read as p the
      // property no longer reads either.
      {0, 2, 1000, true, 5, "vaneijk: sat_eq_calls/good = 4/2, time = "},
      {0, 1, 1000, true, 5, "vaneijk: sat_eq_calls/good = 4/2, time = "},
      // One pair counted, then no more sweeping.
      {0, 2, 1, true, 7, "vaneijk: sat_eq_calls/good = 1/0, time = "},
      {0, 2, -1, true, 7, "vaneijk: sat_eq_calls/good = 1/0, time = "},
  };
  for (const Case& c : cases) {
    for (int verbosity : {0, 2}) {
      SCOPED_TRACE(std::to_string(c.max_iter) + " " + std::to_string(c.sat) + " " +
                   std::to_string(c.max_calls) + " verbosity " + std::to_string(verbosity));
      Options o;
      o.simpl_ve_max_iter = c.max_iter;
      o.simpl_ve_sat = c.sat;
      o.simpl_ve_sat_max_calls = c.max_calls;
      o.verbosity = verbosity;
      SeqSimpl s(o, m.get());
      Model dst(nullptr);
      const std::string text =
          seq_simpl_output_of([&] { EXPECT_EQ(s.do_simpl_vaneijk(*m, dst), c.simplified); });
      EXPECT_EQ(dst.statevars().size(), c.latches);
      if (verbosity == 0) {
        EXPECT_EQ(text, "");
        continue;
      }
      EXPECT_NE(text.find(c.sweep_line), std::string::npos) << text;
      EXPECT_EQ(text.find("vaneijk: reached iteration limit 1\n") != std::string::npos,
                c.max_iter == 1)
          << text;
    }
  }
}

// p' = x from 0, q' = x from 1, r' = not x from 0: Van Eijk reads q as
// not r and drops it, but merging by next-state function stops at p, the
// first latch on x, whose initial value matches neither. The invariants
// the certificates are checked with must still say q iff not r, or a proof
// that relies on it fails its check.
TEST(SeqSimpl, VanEijkRecordsEveryReplacement) {
  Circuit k;
  const unsigned x = k.input(), p = k.latch(), q = k.latch(), r = k.latch();
  k.set_latch(p, x);
  k.set_latch(q, x, 1);
  k.set_latch(r, Circuit::neg(x));
  aiger_add_bad(k.a, k.and_(p, q), nullptr);
  auto m = k.load();
  const std::vector<literal>& sv = m->statevars();
  for (int sat : {0, 2}) {
    SCOPED_TRACE(sat);
    Options o;
    o.simpl_ve_sat = sat;
    SeqSimpl s(o, m.get());
    Model dst(nullptr);
    ASSERT_TRUE(s.do_simpl_vaneijk(*m, dst));
    ASSERT_EQ(dst.statevars().size(), 2u);
    for (bool full : {false, true}) {
      std::map<literal, bool> val{{sv[0], false}, {sv[1], true}, {sv[2], false}};
      EXPECT_TRUE(testmodels::eval(*m, s.get_simpl_invariant(full), val));
      val[sv[1]] = false;
      EXPECT_FALSE(testmodels::eval(*m, s.get_simpl_invariant(full), val));
    }
  }
}

TEST(SeqSimpl, StructuralMergeAndItsInvariant) {
  Circuit k;
  const unsigned x = k.input(), y = k.input(), a = k.latch(), b = k.latch(), c = k.latch(),
                 d = k.latch(), e = k.latch();
  const unsigned g = k.and_(x, y);
  k.set_latch(a, g);
  k.set_latch(b, g);     // same next node and initial value: merged into a
  k.set_latch(c, g, 1);  // other initial value: kept
  k.set_latch(d, 1, 1);  // true and stays true: constant
  k.set_latch(e, 1);     // starts false, then true: kept
  aiger_add_bad(k.a, k.and_(k.and_(a, b), k.and_(c, k.and_(d, e))), nullptr);
  auto m = k.load();
  Options o;
  o.verbosity = 1;
  SeqSimpl s(o, m.get());
  Model dst(nullptr);
  Model* src = m.get();
  EXPECT_EQ(seq_simpl_output_of([&] { EXPECT_TRUE(s.merge_equivalent_latches(src, &dst)); }),
            "seqsimpl: found 2 latch equivalences\n");
  ASSERT_EQ(dst.statevars().size(), 5u);
  const std::vector<literal>& sv = m->statevars();
  std::map<literal, bool> val{{sv[0], true}, {sv[1], true}, {sv[3], true}};
  EXPECT_TRUE(testmodels::eval(*m, s.get_simpl_invariant(false), val));
  EXPECT_TRUE(testmodels::eval(*m, s.get_simpl_invariant(true), val));
  val[sv[1]] = false;
  EXPECT_FALSE(testmodels::eval(*m, s.get_simpl_invariant(false), val));
}

TEST(SeqSimpl, TernarySimulationMergesTogglingLatches) {
  Circuit k;
  const unsigned a = k.latch(), b = k.latch(), c = k.latch();
  k.set_latch(a, Circuit::neg(a));
  k.set_latch(b, Circuit::neg(b));     // in phase with a
  k.set_latch(c, Circuit::neg(c), 1);  // in opposite phase: not merged
  aiger_add_bad(k.a, k.and_(k.and_(a, b), c), nullptr);
  auto m = k.load();
  Options o;
  o.simpl = 1;
  o.verbosity = 1;
  SeqSimpl s(o, m.get());
  Model* out = nullptr;
  const std::string text = seq_simpl_output_of([&] { out = s.simplify(); });
  EXPECT_NE(text.find("tsim: found 0 constants and 1 latch equivalences\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("seqsimpl: (3, 0) -> (2, 0)\n"), std::string::npos) << text;
  EXPECT_EQ(out->statevars().size(), 2u);
}

TEST(SeqSimpl, TemporalDecomposition) {
  auto k = testmodels::settling_chain();
  auto m = k->load();
  for (int factor : {100, 101}) {
    SCOPED_TRACE(factor);
    Options o;
    o.simpl_td_min = 2;
    o.simpl_td_factor = factor;
    o.verbosity = 1;
    SeqSimpl s(o, m.get());
    s.simplify();
    EXPECT_EQ(s.get_td_depth(), 2);
    Model* out = nullptr;
    const std::string text = seq_simpl_output_of([&] { out = s.td(); });
    if (factor == 100) {
      EXPECT_NE(text.find("tdecomp: no improvement found, reverting original model\n"),
                std::string::npos)
          << text;
      EXPECT_EQ(s.get_td_depth(), 0);
    } else {
      EXPECT_EQ(text.find("reverting"), std::string::npos) << text;
      EXPECT_EQ(s.get_td_depth(), 2);
    }
    EXPECT_EQ(out->statevars().size(), 5u);
  }
  // With ternary simulation the chain shrinks after the decomposition.
  Options o;
  o.simpl = 1;
  o.simpl_td = 5;
  SeqSimpl s(o, m.get());
  s.simplify();
  EXPECT_EQ(s.get_td_depth(), 3);
  EXPECT_EQ(s.td()->statevars().size(), 1u);
  EXPECT_EQ(s.get_td_depth(), 3);
  // The prefix is never folded into the properties.
  Options fold;
  fold.simpl_td_min = 2;
  fold.simpl_td_bmc = false;
  SeqSimpl f(fold, m.get());
  f.simplify();
  EXPECT_THROW(f.td(), MessageError);
}

TEST(SeqSimpl, TraceOfTheUnsimplifiedModelIsKept) {
  auto m = testmodels::counter(2);
  Options o;
  o.full_cex = false;
  SeqSimpl s(o, m.get());
  s.simplify();
  IC3 ic3(Options(), m.get(), 0);
  ASSERT_EQ(ic3.prove(), 0);
  Prover::Rows trace, out;
  ASSERT_EQ(ic3.get_counterexample_trace(&trace), -1);
  int loop = 7;
  s.get_trace(0, trace, -1, out, loop);
  EXPECT_EQ(out, trace);
  EXPECT_EQ(loop, -1);
}

// Latches z0..z2 settle to true by step 3, p toggles and a follows the
// input: bad = a and z2 and not p first holds at step 4. Decomposed at depth
// 3, the z latches become constants, and the first state of a counterexample
// of the decomposed model (p and a) is met already at step 1, where z2 is
// still false: the prefix must end exactly at the decomposition depth.
TEST(SeqSimpl, DecomposedTraceReachesTheBadStateOfTheOriginal) {
  Circuit k;
  const unsigned x = k.input(), z0 = k.latch(), z1 = k.latch(), z2 = k.latch(), a = k.latch(),
                 p = k.latch();
  k.set_latch(z0, 1);
  k.set_latch(z1, z0);
  k.set_latch(z2, z1);
  k.set_latch(a, x);
  k.set_latch(p, Circuit::neg(p));
  aiger_add_bad(k.a, k.and_(k.and_(a, z2), Circuit::neg(p)), nullptr);
  auto m = k.load();
  Options o;
  o.simpl = 1;
  o.simpl_td_min = 3;
  SeqSimpl s(o, m.get());
  s.simplify();
  Model* td = s.td();
  ASSERT_EQ(s.get_td_depth(), 3);
  ASSERT_EQ(td->statevars().size(), 2u);
  IC3 ic3(Options(), td, 0);
  ASSERT_EQ(ic3.prove(), 0);
  Prover::Rows trace, out;
  ASSERT_EQ(ic3.get_counterexample_trace(&trace), -1);
  int loop = 0;
  s.get_trace(0, trace, -1, out, loop);
  EXPECT_EQ(out.size(), 5u);
  testmodels::replay(*m, out, seq_simpl_neg(m->properties()[0].get_literal()));
}

// u starts anywhere and keeps its value, v starts false and takes not u;
// the justice signal is not v. The trace leaves u open at step 0 and says
// v is false at step 1, which only u true at step 0 gives: the completion
// must follow that run (u = 1 at step 0, so v stays false and the justice
// signal holds in the loop), not the default of u.
TEST(SeqSimpl, LassoCompletionFollowsTheRunTheLaterRowsFix) {
  Circuit k;
  const unsigned u = k.latch(), v = k.latch();
  k.set_latch(u, u, u);
  k.set_latch(v, Circuit::neg(u));
  const unsigned fair = Circuit::neg(v);
  aiger_add_justice(k.a, 1, &fair, nullptr);
  auto m = k.load();
  ASSERT_EQ(m->statevars().size(), 2u);
  const literal lu = m->statevars()[0], lv = m->statevars()[1];
  SeqSimpl s(Options(), m.get());
  const Prover::Rows trace = {{seq_simpl_neg(lv)}, {lu, seq_simpl_neg(lv)}};
  Prover::Rows out;
  int loop = -1;
  s.get_trace(0, trace, 1, out, loop);
  testmodels::replay_lasso(*m, out, loop, seq_simpl_neg(m->properties()[0].get_literal()));
}

TEST(L2S, Encodings) {
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    Options o;
    o.l2s_kind = kind;
    {
      // A latch that may stop in a state where the justice signal holds.
      Circuit k;
      const unsigned x = k.input(), s = k.latch();
      k.set_latch(s, k.or_(s, x));
      aiger_add_justice(k.a, 1, &s, nullptr);
      auto m = k.load();
      L2S l2s("ic3", o, m.get(), 0);
      ASSERT_EQ(l2s.prove(), 0);
      Prover::Rows trace;
      const int loop = l2s.get_counterexample_trace(&trace);
      testmodels::replay_lasso(*m, trace, loop, seq_simpl_neg(m->properties()[0].get_literal()));
      Prover::Rows inv;
      EXPECT_FALSE(l2s.get_final_invariant(&inv));
      EXPECT_EQ(l2s.get_stats().front().first, "num_solve_calls");
    }
    {
      auto m = testmodels::rising_latch();
      L2S l2s("ind", o, m.get(), 0);
      EXPECT_EQ(l2s.prove(), 1);
      Prover::Rows trace;
      EXPECT_EQ(l2s.get_counterexample_trace(&trace), -2);
    }
  }
  auto safe = testmodels::safe_toggle();
  L2S on_safety("ic3", Options(), safe.get(), 0);
  EXPECT_EQ(on_safety.prove(), 2);
  EXPECT_TRUE(on_safety.get_stats().empty());
  Options bad_kind;
  bad_kind.l2s_kind = 3;
  auto live = testmodels::toggling_latch();
  L2S refused("ic3", bad_kind, live.get(), 0);
  EXPECT_EQ(refused.prove(), 2);
}

TEST(LiveConstraintExtractor, Encodings) {
  // s rises and stays up; the justice signal is not s. s is monotonic, and
  // fixed against the fair signal.
  struct Case {
    int encoding, inputs, latches;
  };
  for (const Case& c : {Case{0, 1, 3}, Case{1, 0, 1}, Case{2, 0, 1}}) {
    SCOPED_TRACE(c.encoding);
    auto m = testmodels::rising_latch();
    const literal before = m->properties()[0].get_literal();
    Options o;
    o.simpl_live_extract = 1;
    o.live_extract_encoding = c.encoding;
    o.verbosity = 1;
    LiveConstraintExtractor x(o, m.get());
    const std::string text = seq_simpl_output_of([&] { x(0); });
    EXPECT_NE(text.find("liveextract: found 0 monotonic and 1 constant signals\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("liveextract: added 1 stabilizing constraints (0 monotonic, 1 constant)\n"),
              std::string::npos);
    ASSERT_EQ(x.get_constraints().size(), 2u);
    EXPECT_EQ(x.get_constraints()[0].kind, 0);
    EXPECT_EQ(x.get_constraints()[1].kind, 1);
    EXPECT_EQ(m->inputs().size(), size_t(c.inputs));
    EXPECT_EQ(m->statevars().size(), size_t(c.latches));
    // The constraint (not s) is the fair signal itself here: only the
    // monitor of encoding 0 changes the property.
    EXPECT_EQ(m->properties()[0].get_literal() != before, c.encoding == 0);
    EXPECT_EQ(x.get_fairness().size(), 1u);
  }
  // Nothing monotonic: the property and the model stay as they are.
  auto m = testmodels::toggling_latch();
  const literal before = m->properties()[0].get_literal();
  Options o;
  o.simpl_live_extract = 2;
  LiveConstraintExtractor x(o, m.get());
  x(0);
  EXPECT_TRUE(x.get_constraints().empty());
  EXPECT_EQ(m->properties()[0].get_literal(), before);
  EXPECT_EQ(x.get_fairness().size(), 1u);
}

TEST(InvarProofChecker, CertificatesAndScript) {
  auto m = testmodels::counter_with_reset();
  Options o;
  o.ic3_unroll = 0;
  IC3 ic3(o, m.get(), 0);
  ASSERT_EQ(ic3.prove(), 1);
  Prover::Rows inv;
  ASSERT_TRUE(ic3.get_final_invariant(&inv));
  InvarProofChecker checker(nullptr);
  EXPECT_NO_THROW(checker.check(o, *m, 0, inv));
  // The empty certificate is true: not strong enough here.
  EXPECT_THROW(checker.check(o, *m, 0, {}), ProofChecker::invalid);
  std::ostringstream script;
  checker.dump_smt2(script, o, *m, 0, {{}});
  const std::string text = script.str();
  EXPECT_EQ(
      text.rfind("(set-logic ALL)\n(declare-const l1 Bool)\n(declare-const l1.next Bool)\n", 0),
      0u);
  // The empty clause is false, written as the negated constant.
  EXPECT_NE(text.find("(define-fun inv () Bool (not true))\n"), std::string::npos) << text;
  EXPECT_NE(text.find("(check-sat-assuming (proof-obligation-2))\n"), std::string::npos);
  EXPECT_EQ(text.find("proof-obligation-3"), std::string::npos);
  EXPECT_EQ(text.find("simpl_ind_invar"), std::string::npos);
  EXPECT_EQ(checker.get_stats().front().first, "proof_check_time");
}

}  // namespace
}  // namespace quorvex
