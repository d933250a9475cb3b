/*
 * Tests the rewrites ModelManager applies to a loaded model, and the way back: set_witness turns a
 * trace or invariant of the rewritten model into one of the loaded model, editing the cube list
 * and loop index it is given. A test loads a TransitionSystem with init, applies a rewrite and
 * inspects the resulting variables and formulas. Equal terms from one TermManager are the same
 * pointer, so expected formulas are rebuilt and compared by address. The KLive fixture adds a time
 * variable and an input for the k-liveness counters, which must be set up after loading.
 */
#include <gtest/gtest.h>

#include <string>

#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/model/ModelManager.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {
namespace {

// A model over an integer x, a Boolean b and a parameter q.
class Transform : public ::testing::Test {
 protected:
  Transform() : mm(&tm) {
    x = var("x", tm.int_type);
    b = var("b", tm.bool_type);
    q = var("q", tm.int_type);
  }
  // Asking again for a name with the same sort gives the same term, so a test can get x' with
  // var("x'", ...) after load has made it.
  const Term_* var(const char* name, const DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  // The property gets index 0. q is both a state variable and a parameter, so a loaded model
  // starts with three state variables.
  void load(const Term_* init, const Term_* trans, const Term_* prop) {
    TransitionSystem ts(&tm);
    ts.add_state_var(x, var("x'", tm.int_type));
    ts.add_state_var(b, var("b'", tm.bool_type));
    ts.add_state_var(q, var("q'", tm.int_type));
    ts.add_parameter(q);
    ts.set_init(init);
    ts.set_trans(trans);
    ts.add_property(prop, Property::INVARIANT);
    mm.init(ts);
  }
  const Term_* num(int n) { return tm.make_number(n); }

  // Must stay declared before mm: members are constructed in declaration order and destroyed in
  // reverse, so the terms outlive the manager that points to them.
  TermManager tm;
  ModelManager mm;
  const Term_ *x, *b, *q;
};

TEST_F(Transform, InitialResetAndItsWitnesses) {
  // A Boolean-only initial formula needs no reset.
  load(b, tm.true_term, b);
  mm.add_initial_reset();
  EXPECT_EQ(mm.statevars().size(), 3u);
  // This initial formula speaks of the integer x, so here the reset variable is added.
  ModelManager m2(&tm);
  TransitionSystem ts(&tm);
  ts.add_state_var(x, var("x'", tm.int_type));
  ts.set_init(tm.make_equal(x, num(0)));
  ts.set_trans(tm.true_term);
  const Term_* p = tm.make_leq(num(0), x);
  ts.add_property(p, Property::INVARIANT);
  m2.init(ts);
  m2.add_initial_reset();
  ASSERT_EQ(m2.statevars().size(), 2u);
  const Term_* r = m2.statevars()[1];
  // rfind with position 0 can match only at the start of the name, which makes this a prefix test.
  EXPECT_EQ(std::string(r->get_symbol()->get_name()).rfind(".reset", 0), 0u);
  // The first state is now described by r alone and leaves x free, so p could fail there.
  // Weakening the property to "r or p" keeps that extra state from counting as a violation.
  EXPECT_EQ(m2.init(), r);
  EXPECT_EQ(m2.properties()[0].formula, tm.make_or(r, p));
  // Making it functional afterwards is refused.
  ModelManager m3(&tm);
  m3.init(ts);
  m3.add_initial_reset();
  try {
    m3.make_functional();
    FAIL();
  } catch (const ModelManager::error& e) {
    EXPECT_STREQ(e.what(), "initial reset detected, can't make functional");
  }
  const Term_* y = var("y", tm.bool_type);
  // A second argument of true negates the literal. Step 0 is the reset step, with r true, and is
  // dropped whole; the later steps lose their r literal, which leaves {not y}, {y}.
  CubeList trace{{TheoryLit(r), TheoryLit(y)},
                 {TheoryLit(r, true), TheoryLit(y, true)},
                 {TheoryLit(r, true), TheoryLit(y)}};
  // With one step removed in front, the index moves down too: 2 becomes 1 and still points at the
  // last state.
  int32_t loop = 2;
  m2.set_witness(0, Property::VIOLATED, trace, loop);
  EXPECT_EQ(trace, (CubeList{{TheoryLit(y, true)}, {TheoryLit(y)}}));
  EXPECT_EQ(loop, 1);
  const Term_* z = var("z", tm.bool_type);
  const Term_* w = var("w", tm.bool_type);
  // r is false in all states after the reset step. So {not r, y} holds trivially and goes, {r, z}
  // shrinks to {z}, and {w} is untouched.
  CubeList inv{{TheoryLit(r, true), TheoryLit(y)}, {TheoryLit(r), TheoryLit(z)}, {TheoryLit(w)}};
  int32_t none = -1;
  m2.set_witness(0, Property::HOLDS, inv, none);
  EXPECT_EQ(inv, (CubeList{{TheoryLit(z)}, {TheoryLit(w)}}));
}

TEST_F(Transform, FunctionalFormAddsOneInputPerStateVariableButParameters) {
  load(tm.make_equal(x, num(0)), tm.make_equal(var("x'", tm.int_type), tm.make_plus(x, q)),
       tm.make_leq(num(0), x));
  mm.make_functional();
  // Of the three state variables only x and b get an input; q is a parameter and is passed over.
  ASSERT_EQ(mm.inputs().size(), 2u);
  EXPECT_STREQ(mm.inputs()[0]->get_symbol()->get_name(), ".inputx");
  EXPECT_STREQ(mm.inputs()[1]->get_symbol()->get_name(), ".inputb");
  EXPECT_TRUE(mm.is_functional());
  const size_t vars = mm.statevars().size();
  // Repeating the call must not add a second reset variable, flag or set of inputs.
  mm.make_functional();
  EXPECT_EQ(mm.statevars().size(), vars);
  // The reset step goes, and with it the reset variable in every step.
  const Term_* r = mm.statevars()[vars - 2];
  // The reset variable is the last but one state variable and the validity flag the last, so the
  // added variables are found by position from the end.
  CubeList trace{{TheoryLit(r), TheoryLit(b)}, {TheoryLit(r, true), TheoryLit(b, true)}};
  int32_t loop = -1;
  mm.set_witness(0, Property::VIOLATED, trace, loop);
  EXPECT_EQ(trace, (CubeList{{TheoryLit(b, true)}}));
  // An invariant's clauses are read after the reset step, where the reset
  // variable is false and the validity flag true: a clause that holds by
  // either goes, the literals that are false there leave the others.
  const Term_* v = mm.statevars()[vars - 1];
  // With r false and v true: the first clause holds by "not r" and the fourth by v, so both go.
  // The second loses r and leaves {b}; the third loses "not v" and leaves {not b}.
  CubeList inv{{TheoryLit(r, true), TheoryLit(v, true)},
               {TheoryLit(r), TheoryLit(b)},
               {TheoryLit(v, true), TheoryLit(b, true)},
               {TheoryLit(v), TheoryLit(b)}};
  mm.set_witness(0, Property::HOLDS, inv, loop);
  EXPECT_EQ(inv, (CubeList{{TheoryLit(b)}, {TheoryLit(b, true)}}));
}

TEST_F(Transform, SimplePropertyVariableLeavesWitnesses) {
  load(b, tm.true_term, tm.make_leq(num(0), x));
  mm.make_simple_property(0);
  const Term_* v = mm.properties()[0].formula;
  ASSERT_TRUE(mm.is_statevar(v));
  EXPECT_EQ(std::string(v->get_symbol()->get_name()).rfind(".prop0", 0), 0u);
  const size_t vars = mm.statevars().size();
  // The property is already a single state variable, so a second call adds nothing.
  mm.make_simple_property(0);
  EXPECT_EQ(mm.statevars().size(), vars);
  CubeList trace{{TheoryLit(v), TheoryLit(b)}, {TheoryLit(v, true)}};
  int32_t loop = -1;
  mm.set_witness(0, Property::VIOLATED, trace, loop);
  // Only the literals over v go. The second cube is left empty but stays in the list, since
  // removing it would shorten the trace by a step.
  EXPECT_EQ(trace, (CubeList{{TheoryLit(b)}, {}}));
}

TEST_F(Transform, RemoveItesAbbreviatesAndExpandsBack) {
  // Without if-then-else nothing changes.
  load(tm.make_equal(x, num(0)), tm.true_term, tm.make_leq(num(0), x));
  mm.remove_ites();
  EXPECT_EQ(mm.statevars().size(), 3u);
  const Term_* inner = tm.make_term_ite(b, x, num(1));
  // Reads as: if x <= 5 then (if b then x else 1) else 2. The nesting makes the inner term part of
  // what the outer abbreviation stands for.
  const Term_* outer = tm.make_term_ite(tm.make_leq(x, num(5)), inner, num(2));
  ModelManager m2(&tm);
  TransitionSystem ts(&tm);
  ts.add_state_var(x, var("x'", tm.int_type));
  ts.add_state_var(b, var("b'", tm.bool_type));
  ts.set_init(tm.make_equal(x, num(0)));
  ts.set_trans(tm.true_term);
  ts.add_property(tm.make_leq(outer, num(4)), Property::INVARIANT);
  m2.init(ts);
  m2.remove_ites();
  ASSERT_GT(m2.statevars().size(), 2u);
  // The new variables must keep the list sorted by term id, and nextstatevars must stay parallel
  // to it, with the same index for a variable and its next.
  for (size_t i = 0; i + 1 < m2.statevars().size(); ++i) {
    EXPECT_LT(m2.statevars()[i]->get_id(), m2.statevars()[i + 1]->get_id());
    EXPECT_EQ(m2.next_var(m2.statevars()[i]), m2.nextstatevars()[i]);
  }
  // A literal over the abbreviation of the outer term comes back over the
  // whole nested term.
  const Term_* k = m2.statevars().back();
  CubeList trace{{TheoryLit(tm.make_equal(k, num(3)))}};
  int32_t loop = -1;
  m2.set_witness(0, Property::VIOLATED, trace, loop);
  ASSERT_EQ(trace.size(), 1u);
  // The exact shape of the expanded term is left open: the text need only contain an "ite" and no
  // longer the name of k.
  const std::string text = trace[0][0].atom()->to_str();
  EXPECT_EQ(text.find(k->get_symbol()->get_name()), std::string::npos) << text;
  EXPECT_NE(text.find("ite"), std::string::npos) << text;
}

// Liveness of b over a state x, a real time t and an input i; the k-zeno
// bound is given per case.
class KLive : public Transform {
 protected:
  KLive() {
    t = var("t", tm.rat_type);
    i = var("i", tm.int_type);
  }
  void load_live(const Term_* bound) { load_live(mm, bound); }
  // Property 0 is the liveness one and carries the bound, if given; property 1 is an invariant
  // over the same b, for calls that must refuse it. A null bound registers none, though the time
  // variable is set regardless.
  void load_live(ModelManager& m, const Term_* bound) {
    TransitionSystem ts(&tm);
    ts.add_state_var(x, var("x'", tm.int_type));
    ts.add_state_var(b, var("b'", tm.bool_type));
    ts.add_state_var(t, var("t'", tm.rat_type));
    ts.set_init(tm.make_equal(x, num(0)));
    ts.set_trans(tm.make_equal(var("x'", tm.int_type), tm.make_plus(x, i)));
    ts.add_property(b, Property::LIVENESS);
    ts.add_property(b, Property::INVARIANT);
    ts.set_kzeno_time_var(t);
    if (bound != nullptr) ts.add_kzeno_bound(0, bound);
    m.init(ts);
  }
  std::string name(const Term_* v) { return v->get_symbol()->get_name(); }

  const Term_ *t, *i;
};

TEST_F(KLive, CounterOfViolatingStepsStartsAtZero) {
  load_live(nullptr);
  // Read before the set-up, which conjoins "counter = 0" to the initial formula.
  const Term_* init = mm.init();
  // The names of the added variables end in the term id of the property's formula, here b.
  const std::string id = std::to_string(b->get_id());
  mm.setup_klive(0, false, false);
  const ModelManager::KLiveData d = mm.get_klive_data(0);
  ASSERT_NE(d.counter, nullptr);
  EXPECT_EQ(name(d.counter), ".{kz-K}" + id);
  EXPECT_EQ(d.counter->get_type(), tm.rat_type);
  EXPECT_TRUE(mm.is_statevar(d.counter));
  EXPECT_EQ(mm.statevars().size(), 4u);
  EXPECT_EQ(mm.init(), tm.make_and(init, tm.make_equal(d.counter, num(0))));
  EXPECT_EQ(d.time_copy, nullptr);
  EXPECT_EQ(d.sample_var, nullptr);
  EXPECT_TRUE(d.initialized);
  // The set-up works once per property, and a bound can't be given after it. Property 1 is refused
  // for being an invariant.
  EXPECT_THROW(mm.setup_klive(0, false, false), ModelManager::error);
  EXPECT_THROW(mm.set_kzeno_bound(0, num(1)), ModelManager::error);
  EXPECT_THROW(mm.set_kzeno_bound(1, num(1)), ModelManager::error);
  // A bound given without a time variable is refused, not followed.
  ModelManager untimed(&tm);
  TransitionSystem ts(&tm);
  ts.add_state_var(b, var("b'", tm.bool_type));
  ts.add_property(b, Property::LIVENESS);
  untimed.init(ts);
  // Setting the bound succeeds; the missing time variable shows up only in setup_klive.
  untimed.set_kzeno_bound(0, num(1));
  EXPECT_THROW(untimed.setup_klive(0, true, false), ModelManager::error);
}

TEST_F(KLive, KZenoFreezesTheBoundsVariablesAndSamples) {
  load_live(tm.make_plus(x, num(1)));
  const std::string id = std::to_string(b->get_id());
  mm.setup_klive(0, true, false);
  const ModelManager::KLiveData d = mm.get_klive_data(0);
  ASSERT_NE(d.time_copy, nullptr);
  EXPECT_EQ(name(d.time_copy), ".{kz-T}" + id);
  EXPECT_EQ(name(d.time_set), ".{kz-T-set}" + id);
  EXPECT_EQ(name(d.bound_var), ".{kz-B}" + id);
  EXPECT_EQ(name(d.sample_var), ".{sv}");
  // Built by name and sort, this is the very term the set-up made as the copy of x. The bound x +
  // 1 is then expected over the copy, as frozen + 1.
  const Term_* frozen = tm.make_constant(tm.make_symbol(".{kz-x}" + id, tm.int_type));
  EXPECT_TRUE(mm.is_statevar(frozen));
  EXPECT_EQ(d.kzeno_bound, tm.make_plus(frozen, num(1)));
  // T, S, B, the copy of x, sv and K.
  EXPECT_EQ(mm.statevars().size(), 3u + 6u);

  // With a fixed bound the freeze formula stands in for S.
  ModelManager fixed(&tm);
  TransitionSystem ts(&tm);
  ts.add_state_var(t, var("t'", tm.rat_type));
  ts.add_property(tm.make_leq(t, num(3)), Property::LIVENESS);
  ts.set_kzeno_time_var(t);
  ts.add_kzeno_bound(0, num(2));
  fixed.init(ts);
  fixed.setup_klive(0, true, true);
  const ModelManager::KLiveData f = fixed.get_klive_data(0);
  EXPECT_EQ(f.bound_var, nullptr);
  // No separate state variable is made for S here: the formula says that the time copy keeps its
  // value over the step.
  EXPECT_EQ(f.time_set, tm.make_equal(f.time_copy, fixed.next(f.time_copy)));
  EXPECT_EQ(f.kzeno_bound, num(2));
}

TEST_F(KLive, SetUpErrors) {
  struct Case {
    const char* what;
    bool kzeno;
    size_t prop;
    const char* message;
  };
  // The text in "what" also selects the bound passed to load_live below, so the two must be
  // changed together. Index 2 is one past the two properties loaded.
  for (const Case& c : {
           Case{"no bound", true, 0, "no kzeno bound for the property"},
           Case{"index", false, 2, "invalid klive property index"},
           Case{"input in bound", true, 0, "non-state var found in kzeno bound"},
           Case{"Boolean in bound", true, 0, "Boolean var found in kzeno bound"},
       }) {
    const std::string w = c.what;
    ModelManager m(&tm);
    // The conditional has an integer value but contains b, and that alone makes the bound
    // unacceptable.
    load_live(m, w == "input in bound"     ? tm.make_plus(i, num(1))
                 : w == "Boolean in bound" ? tm.make_term_ite(b, num(1), num(2))
                                           : nullptr);
    try {
      m.setup_klive(c.prop, c.kzeno, false);
      ADD_FAILURE() << w;
    } catch (const ModelManager::error& e) {
      EXPECT_STREQ(e.what(), c.message) << w;
    }
  }
}

}  // namespace
}  // namespace brox::ic3
