#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ic3smt/core/Unroller.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/provers/WitnessChecker.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {
namespace {

class ModelFixture : public ::testing::Test {
 protected:
  const Term_* var(const std::string& name, const DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  const Term_* b(const std::string& name) { return var(name, tm.bool_type); }
  const Term_* i(const std::string& name) { return var(name, tm.int_type); }
  const Term_* r(const std::string& name) { return var(name, tm.rat_type); }
  std::string name_of(const Term_* t) { return t->get_symbol()->get_name(); }

  // One state variable x (sort of the first argument) with next x', the
  // formula as the transition relation.
  uint32_t features_of(const Term_* x, const Term_* xn, const Term_* trans) {
    TransitionSystem ts(&tm);
    ts.add_state_var(x, xn);
    ts.set_trans(trans);
    ModelManager mm(&tm);
    mm.init(ts);
    return mm.get_features();
  }

  // The term manager of a solver environment, as the engine gets it: the
  // engine's own solver environments need its simplifier set-up.
  Configuration config;
  brox::Environment owner{config, false};
  TermManager& tm = *owner.get_term_manager();
};

TEST_F(ModelFixture, FeatureBitsFollowTheTheoriesUsed) {
  const Term_* x = i("x");
  const Term_* xn = i("x.n");
  const Term_* y = i("y");
  const Term_* one = tm.make_number(1);
  const Term_* two = tm.make_number(2);
  EXPECT_EQ(features_of(b("p"), b("p.n"), tm.make_iff(b("p.n"), tm.make_not(b("p")))), FEAT_BOOL);
  // A count of Booleans is arithmetic though no integer variable occurs.
  const Term_* zero = tm.make_number(0);
  const Term_* count =
      tm.make_plus(tm.make_term_ite(b("p"), one, zero), tm.make_term_ite(b("p.n"), one, zero));
  EXPECT_EQ(features_of(b("p"), b("p.n"), tm.make_equal(count, two)),
            FEAT_BOOL | FEAT_LA | FEAT_INT);
  EXPECT_EQ(features_of(x, xn, tm.make_leq(tm.make_plus(x, one), y)), FEAT_LA | FEAT_INT);
  EXPECT_EQ(features_of(x, xn, tm.make_equal(xn, tm.make_times(x, two))), FEAT_LA | FEAT_INT);
  EXPECT_EQ(features_of(x, xn, tm.make_equal(xn, tm.make_times(x, y))),
            FEAT_LA | FEAT_INT | FEAT_NA);
  const Term_* q = r("q");
  const Term_* qn = r("q.n");
  // (The term manager turns a division by a numeral into a product.)
  EXPECT_EQ(features_of(q, qn, tm.make_equal(qn, tm.make_divide(q, r("d")))),
            FEAT_LA | FEAT_REAL | FEAT_NA);
  EXPECT_EQ(features_of(q, qn, tm.make_equal(qn, tm.make_sin(q))),
            FEAT_LA | FEAT_REAL | FEAT_UF | FEAT_TRAN);
  // A real state variable no formula names still has a theory: a lasso
  // search equates it with its copy at the loop start.
  EXPECT_EQ(features_of(q, qn, tm.make_iff(b("p.n"), tm.make_not(b("p")))), FEAT_LA | FEAT_REAL);
}

TEST_F(ModelFixture, InitAndPropertiesMayMentionOnlyStateVariables) {
  const Term_* x = b("x");
  const Term_* xn = b("x.next");
  const Term_* in = b("in");
  struct Case {
    const Term_* init;
    const Term_* prop;
    const char* message;
  };
  const Case cases[] = {
      {in, x, "init and properties can't contain inputs"},
      {xn, x, "init and properties can't contain nexts"},
      {x, b("nowhere"), "unknown variable in init or properties"},
  };
  for (const Case& c : cases) {
    TransitionSystem ts(&tm);
    ts.add_state_var(x, xn);
    ts.set_trans(tm.make_iff(xn, tm.make_and(x, in)));
    ts.set_init(c.init);
    ts.add_property(c.prop, Property::INVARIANT);
    ModelManager mm(&tm);
    try {
      mm.init(ts);
      ADD_FAILURE() << c.message;
    } catch (const ModelManager::error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(ModelFixture, LoadedModelAnswersVariableQuestions) {
  const Term_* x = b("x");
  const Term_* xn = b("x.next");
  const Term_* in2 = b("in2");
  const Term_* in1 = b("in1");
  TransitionSystem ts(&tm);
  ts.add_state_var(x, xn);
  ts.set_trans(tm.make_iff(xn, tm.make_and(in1, in2)));
  ts.add_property(x, Property::INVARIANT);
  ModelManager mm(&tm);
  mm.init(ts);
  ASSERT_EQ(mm.inputs().size(), 2u);
  EXPECT_EQ(mm.inputs()[0], in2);  // made first: the smaller term id
  EXPECT_EQ(mm.next(x), xn);
  EXPECT_EQ(mm.cur(xn), x);
  EXPECT_EQ(mm.next(in1), in1);
  EXPECT_EQ(mm.next(tm.true_term), tm.true_term);
  EXPECT_EQ(mm.next(tm.make_and(x, in1)), tm.make_and(xn, in1));
  const Term_* both = tm.make_and(x, in1);
  EXPECT_FALSE(mm.is_state_predicate(both, false));
  EXPECT_TRUE(mm.is_state_predicate(both, true));
  EXPECT_FALSE(mm.is_state_predicate(both, false));
  EXPECT_TRUE(mm.is_input_predicate(in1));
  try {
    mm.check_good(b("y"), true, true, true);
    ADD_FAILURE();
  } catch (const ModelManager::error& e) {
    EXPECT_EQ(std::string(e.what()), "unknown variable y in formula");
  }
  EXPECT_THROW(mm.check_good(xn, true, true, false), ModelManager::error);
  EXPECT_THROW(mm.add_init_constraint(in1), ModelManager::error);
  mm.add_trans_constraint(tm.make_or(x, in1));
  EXPECT_EQ(mm.trans(), tm.make_and(ts.trans, tm.make_or(x, in1)));
  EXPECT_EQ(mm.stats_str(), "statevars = 1\ninputs = 2\ntheories = bool\ntrans size = 8");
  mm.add_property(Property(tm.make_not(x), Property::INVARIANT));
  EXPECT_EQ(mm.properties().size(), 2u);
  EXPECT_EQ(mm.get_klive_data(1).kzeno_bound, nullptr);
  EXPECT_THROW(mm.add_state_var(x, b("z")), Exception);
}

TEST_F(ModelFixture, FreshNamesShareOneCounter) {
  ModelManager mm(&tm);
  const Term_* a = mm.new_state_var(tm.bool_type, "x");
  const Term_* c = mm.new_state_var(tm.bool_type, "x");
  const Term_* d = mm.new_state_var(tm.bool_type, "x");
  EXPECT_EQ(name_of(a), "x");
  EXPECT_EQ(name_of(mm.next(a)), "x.next");
  EXPECT_EQ(name_of(c), "x2");
  EXPECT_EQ(name_of(mm.next(c)), "x.next3");
  EXPECT_EQ(name_of(d), "x4");
  EXPECT_EQ(name_of(mm.next(d)), "x.next5");
  const Term_* k = mm.new_state_var("k");
  EXPECT_EQ(name_of(k), ".{k}");
  EXPECT_EQ(name_of(mm.next(k)), ".{k}.next");
  EXPECT_THROW(mm.aux_var("x", tm.bool_type), Exception);
}

TEST_F(ModelFixture, UnrollerNamesAndMapsBackTimedCopies) {
  const Term_* x = i("x");
  const Term_* xn = i("x.next");
  const Term_* y = i("y");
  const Term_* yn = i("y.next");
  TransitionSystem ts(&tm);
  ts.add_state_var(x, xn);
  ts.add_state_var(y, yn);
  ModelManager mm(&tm);
  mm.init(ts);
  Unroller u(&mm);
  const Term_* x0 = u.at_time(x, 0);
  EXPECT_EQ(name_of(x0), ".at{0}.x");
  EXPECT_EQ(u.at_time(x, 0), x0);
  EXPECT_EQ(u.at_time(xn, 0), u.at_time(x, 1));
  const Term_* one = tm.make_number(1);
  const Term_* f = tm.make_leq(tm.make_plus(x, one), yn);
  EXPECT_EQ(u.at_time(f, 2), tm.make_leq(tm.make_plus(u.at_time(x, 2), one), u.at_time(y, 3)));
  EXPECT_EQ(u.at_time(tm.true_term, 4), tm.true_term);
  EXPECT_EQ(u.untime(u.at_time(yn, 4)), y);
  EXPECT_EQ(u.untime(tm.make_leq(u.at_time(x, 0), u.at_time(x, 1))), tm.make_leq(x, x));
  EXPECT_EQ(u.untime(f), f);
  // A model variable with a copy's name makes unrolling fail.
  TransitionSystem clash(&tm);
  clash.add_state_var(i(".at{0}.z"), i("z.next"));
  clash.add_state_var(i("z"), i("z.next2"));
  ModelManager mm2(&tm);
  mm2.init(clash);
  Unroller u2(&mm2);
  EXPECT_THROW(u2.at_time(i("z"), 0), Exception);
}

TEST_F(ModelFixture, TransitionSystemRecordsWhatTheCallerMentions) {
  TransitionSystem ts(&tm);
  EXPECT_EQ(ts.init, tm.true_term);
  EXPECT_EQ(ts.trans, tm.true_term);
  const Term_* x = i("x");
  const Symbol* f = tm.make_symbol("f", tm.get_function_type({tm.int_type}, tm.int_type));
  const Term_* fx = tm.make_uninterpreted_function(f, {x});
  ts.set_init(tm.make_leq(tm.make_number(0), fx));
  ts.set_init(tm.true_term);
  EXPECT_TRUE(ts.visible_vars.contains(x));
  EXPECT_TRUE(ts.visible_vars.contains(fx));
  EXPECT_TRUE(ts.visible_uf_symbols.contains(f));
  EXPECT_FALSE(ts.visible_vars.contains(tm.make_number(0)));
  ts.add_property(b("p"), Property::INVARIANT);
  ts.remove_properties();
  ts.add_property(b("q"), Property::LIVENESS);
  ASSERT_EQ(ts.properties.size(), 1u);
  EXPECT_EQ(ts.properties[0].property_status, Property::UNKNOWN);
  EXPECT_EQ(ts.properties[0].loopback, -1);
  ts.add_kzeno_bound(7, tm.make_number(3));
  EXPECT_EQ(ts.kzeno_bounds[0].first, 7u);
  ts.add_diverging_var_predicate(x, b("p"));
  ts.add_diverging_var_predicate(x, b("p"));
  ts.add_diverging_var_predicate(x, b("q"));
  EXPECT_EQ(ts.diverging_var_preds[x].size(), 2u);
  TransitionSystem copy = ts;
  copy.add_parameter(x);
  copy.properties[0].set_witness({{TheoryLit(b("p"))}}, 0);
  EXPECT_TRUE(ts.params.empty());
  EXPECT_EQ(ts.properties[0].witness, nullptr);
}

TEST_F(ModelFixture, DumpAndStatisticsDescribeTheLoadedModel) {
  const Term_* x = i("x");
  const Term_* xn = i("x.next");
  const Symbol* f = tm.make_symbol("f", tm.get_function_type({tm.int_type}, tm.int_type));
  TransitionSystem ts(&tm);
  ts.add_state_var(x, xn);
  ts.set_trans(tm.make_equal(xn, tm.make_uninterpreted_function(f, {x})));
  ts.add_property(tm.make_leq(tm.make_number(0), x), Property::INVARIANT);
  ModelManager mm(&tm);
  mm.init(ts);
  EXPECT_NE(mm.stats_str().find("theories = uf la \n"), std::string::npos);
  EXPECT_FALSE(mm.dump_smt2("/nonexistent/dir/model.smt2"));
  const std::string path = ::testing::TempDir() + "/ic3smt_dump.smt2";
  ASSERT_TRUE(mm.dump_smt2(path));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path.c_str());
  for (const char* part : {":init true", ":trans true", ":invar-property 0", ":next x.next"}) {
    EXPECT_NE(text.str().find(part), std::string::npos) << part << "\n" << text.str();
  }
}

TEST_F(ModelFixture, WitnessCheckerJudgesTracesAndInvariants) {
  const Term_* x = b("x");
  const Term_* xn = b("x.next");
  const Term_* y = b("y");
  const Term_* yn = b("y.next");
  const TheoryLit X(x), Y(y);
  const Term_* init = tm.make_and(tm.make_not(x), tm.make_not(y));
  // x toggles from false and y becomes true after x did: the run is 00, 10,
  // 01, 11, so "not (x and y)" fails at step 3.
  TransitionSystem toggling(&tm);
  toggling.add_state_var(x, xn);
  toggling.add_state_var(y, yn);
  toggling.set_init(init);
  toggling.set_trans(
      tm.make_and(tm.make_iff(xn, tm.make_not(x)), tm.make_iff(yn, tm.make_or(x, y))));
  toggling.add_property(tm.make_not(tm.make_and(x, y)), Property::INVARIANT);
  ModelManager mm(&tm);
  mm.init(toggling);
  WitnessChecker wc(&mm, nullptr);
  EXPECT_TRUE(wc.check_unsafe(0, {{~X, ~Y}, {X, ~Y}, {~X, Y}, {X, Y}}));
  EXPECT_TRUE(wc.check_unsafe(0, {{}, {}, {}, {}}));
  EXPECT_FALSE(wc.check_unsafe(0, {{}, {}, {}}));
  EXPECT_FALSE(wc.check_unsafe(0, {{~X, ~Y}, {X, Y}, {~X, Y}, {X, Y}}));
  EXPECT_FALSE(wc.check_unsafe(0, {{X, Y}}));
  // The choice: an empty trace is no counterexample.
  EXPECT_FALSE(wc.check_unsafe(0, {}));
  EXPECT_FALSE(wc.check_safe(0, {}));

  // x stays false and y copies it: "not y" holds, with the invariant
  // "not x" and "not y"; each clause alone fails one of the three checks.
  TransitionSystem frozen(&tm);
  frozen.add_state_var(x, xn);
  frozen.add_state_var(y, yn);
  frozen.set_init(init);
  frozen.set_trans(tm.make_and(tm.make_iff(xn, x), tm.make_iff(yn, x)));
  frozen.add_property(tm.make_not(y), Property::INVARIANT);
  ModelManager safe(&tm);
  safe.init(frozen);
  WitnessChecker sc(&safe, nullptr);
  EXPECT_TRUE(sc.check_safe(0, {{~X}, {~Y}}));
  EXPECT_FALSE(sc.check_safe(0, {{~X}}));  // not safe
  EXPECT_FALSE(sc.check_safe(0, {{~Y}}));  // not inductive
  EXPECT_FALSE(sc.check_safe(0, {{X}}));   // not initiated
  EXPECT_FALSE(sc.check_unsafe(0, {{}, {}, {}}));

  // "eventually always x" fails on the toggling run: its third state repeats
  // the first and x is false in between. y is left free by the lasso.
  TransitionSystem live(&tm);
  live.add_state_var(x, xn);
  live.add_state_var(y, yn);
  live.set_init(tm.make_not(x));
  live.set_trans(tm.make_iff(xn, tm.make_not(x)));
  live.add_property(x, Property::LIVENESS);
  live.add_property(tm.make_or(x, tm.make_not(x)), Property::LIVENESS);
  ModelManager lm(&tm);
  lm.init(live);
  WitnessChecker lc(&lm, nullptr);
  const CubeList lasso = {{~X, Y}, {X}, {~X, Y}};
  EXPECT_TRUE(lc.check_lasso(0, lasso, 0));
  EXPECT_FALSE(lc.check_lasso(0, lasso, 1));   // the last state is not the second
  EXPECT_FALSE(lc.check_lasso(0, lasso, -1));  // no loop
  EXPECT_FALSE(lc.check_lasso(0, lasso, 2));   // an empty loop
  EXPECT_FALSE(lc.check_lasso(1, lasso, 0));   // the property never fails
  EXPECT_FALSE(lc.check_lasso(0, {{~X, Y}, {X}, {~X, ~Y}}, 0));
  EXPECT_TRUE(lc.check_lasso(0, {{~X, Y}, {X}, {~X, ~Y}}, 0, {y}));  // y diverges
  // Through the stored witness: a lasso is checked as one, and a liveness
  // invariant (over its safety encoding) is not checked against the model.
  CubeList w = lasso;
  int32_t loop = 0;
  lm.set_witness(0, Property::VIOLATED, w, loop);
  EXPECT_TRUE(lc.check(0));
  loop = 1;
  lm.set_witness(0, Property::VIOLATED, w, loop);
  EXPECT_FALSE(lc.check(0));
  CubeList none;
  loop = -1;
  lm.set_witness(1, Property::HOLDS, none, loop);
  EXPECT_TRUE(lc.check(1));
}

// A k-liveness proof is an invariant of the model with its counter for the
// bound on the counter. Here x becomes true after the first step and stays
// so: only the first step counts, so K <= 1 holds, but alone it is not
// inductive (K = 1 in a state with x false would count on); it is with
// "x or K <= 0".
TEST_F(ModelFixture, WitnessCheckerJudgesAKLivenessInvariantForItsBound) {
  const Term_* x = b("x");
  const Term_* xn = b("x.next");
  TransitionSystem ts(&tm);
  ts.add_state_var(x, xn);
  ts.set_init(tm.make_not(x));
  ts.set_trans(xn);
  ts.add_property(x, Property::LIVENESS);
  ModelManager mm(&tm);
  mm.init(ts);
  mm.setup_klive(0, false, false);
  const Term_* k = mm.get_klive_data(0).counter;
  ASSERT_NE(k, nullptr);
  const Term_* bound = tm.make_leq(k, tm.make_number(1));
  const TheoryLit X(x), B(bound), Z(tm.make_leq(k, tm.make_number(0)));
  struct Case {
    CubeList invariant;
    bool valid;
  };
  const Case cases[] = {
      {{{B}, {X, Z}}, true}, {{{X, Z}}, false},  // not safe: with x true K is free
      {{{B}}, false},                            // not inductive
      {{{X}}, false},                            // not initiated
      {{}, false},
  };
  WitnessChecker wc(&mm, nullptr, true);
  for (const Case& c : cases) {
    CubeList w = c.invariant;
    int32_t loop = -1;
    mm.set_witness(0, Property::HOLDS, w, loop);
    EXPECT_EQ(wc.check(0, {}, 1, bound), c.valid) << c.invariant.size();
    // Without the bound the prover's encoding is out of reach: no check.
    EXPECT_TRUE(wc.check(0));
  }
}

}  // namespace
}  // namespace brox::ic3
