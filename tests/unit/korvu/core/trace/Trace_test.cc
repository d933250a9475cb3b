// Traces: language, values, loopbacks, equality, copy and concatenation.

#include "korvu/core/trace/Trace.h"

#include <cstdio>
#include <string>

#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "tests/unit/korvu/core/trace/trace_test_env.h"

// Builds on the small language of the base fixture: frozen f, state variables x and y, input i and
// define d. make() turns a list of numbers into the values of x, one per step, with y = 0 and i =
// 1 on each move.
class TraceTest : public TraceTestEnv {
 protected:
  std::string loopbacks(Trace_ptr t) {
    return capture([&](OStream_ptr s, FILE*) { Trace_print_loopbacks(t, s); });
  }
};

// Length counts moves, so a new trace has length 0 and yet one step to write to. A null
// description is replaced by a default text, and a symbol outside the language is refused with
// false.
TEST_F(TraceTest, ANewTraceHasOneEmptyStep) {
  Trace_ptr t = Trace_create(st, nullptr, TRACE_TYPE_UNSPECIFIED, lang, false);
  EXPECT_EQ(Trace_get_length(t), 0u);
  EXPECT_TRUE(Trace_is_empty(t));
  EXPECT_EQ(Trace_ith_iter(t, 1), Trace_first_iter(t));
  EXPECT_STREQ(Trace_get_desc(t), "<generic trace>");
  EXPECT_EQ(NodeList_get_length(Trace_get_sf_vars(t)), 3u);
  EXPECT_EQ(NodeList_get_length(Trace_get_i_vars(t)), 1u);
  // Inputs and transitional defines have no value at the first step.
  EXPECT_EQ(Trace_step_get_value(t, Trace_first_iter(t), i), nullptr);
  EXPECT_TRUE(Trace_step_put_value(t, Trace_first_iter(t), f, num(7)));
  EXPECT_FALSE(Trace_is_empty(t));
  EXPECT_FALSE(Trace_step_put_value(t, Trace_first_iter(t), atom("nope"), num(1)));
  Trace_destroy(t);
}

// d is written before f, yet the walk yields f first: the order comes from the sections of the
// language, not from the assignments. The mask passed to Trace_step_iter limits the walk to the
// chosen sections.
TEST_F(TraceTest, AStepIteratorVisitsAssignedSymbolsBySection) {
  Trace_ptr t = make({1, 2});
  TraceIter s = Trace_last_iter(t);
  Trace_step_put_value(t, s, d, num(3));
  Trace_step_put_value(t, s, f, num(9));
  TraceStepIter it;
  node_ptr sym, val;
  std::string seen;
  Trace_step_iter(&it, t, s, TRACE_ITER_ALL);
  while (Trace_step_iter_fetch(&it, &sym, &val)) seen += print(sym) + "=" + print(val) + " ";
  EXPECT_EQ(seen, "f=9 x=2 y=0 i=1 d=3 ");
  Trace_step_iter(&it, t, s, TRACE_ITER_I_VARS);
  ASSERT_TRUE(Trace_step_iter_fetch(&it, &sym, &val));
  EXPECT_EQ(sym, i);
  EXPECT_FALSE(Trace_step_iter_fetch(&it, &sym, &val));
  Trace_destroy(t);
}

TEST_F(TraceTest, LoopbacksAreComputedUntilFrozenThenForced) {
  // The last state has x = 1, as do those at indices 0 and 2, so these two are the loopbacks.
  // Indices count from 0 here, while Trace_ith_iter counts from 1.
  Trace_ptr t = make({1, 2, 1, 3, 1});
  EXPECT_EQ(loopbacks(t), "The available loopbacks are: 0, 2. \n");
  EXPECT_TRUE(Trace_validate_loopback(t, 2));
  EXPECT_FALSE(Trace_validate_loopback(t, 4));  // the last step never is one
  // Freezing ends the comparison of states. The repeated states are still there, but from now on
  // just the forced marks count.
  Trace_freeze(t);
  EXPECT_FALSE(Trace_has_loopback(t));
  EXPECT_EQ(loopbacks(t), "The trace does not contain any loopback. \n");
  // Step 2 has x = 2 and differs from the last state, hence the warning. The mark is set all the
  // same and is then reported as index 1.
  Trace_step_force_loopback(t, Trace_ith_iter(t, 2));
  EXPECT_NE(errors().find("WARNING: state not a loopback state\n"), std::string::npos);
  TraceIter from = nullptr;
  EXPECT_EQ(Trace_get_first_loopback_from(t, &from), 1);
  EXPECT_EQ(from, Trace_ith_iter(t, 2));

  Trace_ptr c = Trace_copy(t, Trace_ith_iter(t, 2), true);
  EXPECT_TRUE(Trace_is_frozen(c));
  EXPECT_EQ(Trace_get_length(c), 1u);
  EXPECT_TRUE(Trace_step_is_loopback(c, Trace_ith_iter(c, 2)) == false);  // now the last step
  Trace_destroy(c);
  Trace_destroy(t);

  // Both states are equal, but a simulation trace reports no loopback.
  Trace_ptr sim = make({1, 1}, TRACE_TYPE_SIMULATION);
  EXPECT_FALSE(Trace_has_loopback(sim));
  Trace_destroy(sim);
}

// The define d is set on one side and does not matter, while the frozen f, also set on one side,
// does. The copy still carries the value of d, although equality would not notice its loss.
TEST_F(TraceTest, EqualityIgnoresDefinesButNotFrozenValues) {
  Trace_ptr a = make({1, 2});
  Trace_ptr b = make({1, 2});
  Trace_step_put_value(a, Trace_last_iter(a), d, num(3));
  EXPECT_TRUE(Trace_equals(a, b));
  Trace_step_put_value(a, Trace_first_iter(a), f, num(1));
  EXPECT_FALSE(Trace_equals(a, b));
  Trace_ptr c = Trace_copy(a, nullptr, false);
  EXPECT_TRUE(Trace_equals(a, c));
  EXPECT_EQ(Trace_step_get_value(c, Trace_last_iter(c), d), num(3));
  for (Trace_ptr t : {a, b, c}) Trace_destroy(t);
}

// The last step of t and the first of u become one, so the lengths 1 and 2 add up to 3. Values
// already in t win, so x stays 2 and not 5, and gaps are filled from u, which gives y = 0. u is
// used up and set to null, leaving t alone to destroy.
TEST_F(TraceTest, ConcatenationJoinsTheMeetingStep) {
  Trace_ptr t = Trace_create(st, "t", TRACE_TYPE_CNTEXAMPLE, lang, true);
  Trace_step_put_value(t, Trace_first_iter(t), x, num(1));
  TraceIter last = Trace_append_step(t);
  Trace_step_put_value(t, last, x, num(2));  // y left unset
  Trace_ptr u = make({5, 6, 7});             // y = 0 at its first step
  Trace_ptr r = Trace_concat(t, &u);
  EXPECT_EQ(r, t);
  EXPECT_EQ(u, nullptr);
  EXPECT_EQ(Trace_get_length(t), 3u);
  EXPECT_EQ(Trace_step_get_value(t, Trace_ith_iter(t, 2), x), num(2));
  EXPECT_EQ(Trace_step_get_value(t, Trace_ith_iter(t, 2), y), num(0));
  EXPECT_EQ(Trace_step_get_value(t, Trace_ith_iter(t, 4), x), num(7));
  EXPECT_EQ(Trace_step_get_value(t, Trace_ith_iter(t, 3), i), num(1));
  Trace_destroy(t);
}

// make() assigns x, y and i but not f, so the trace is complete until f joins the list. i counts
// as complete although the first step has no input.
TEST_F(TraceTest, CompletenessNamesTheFirstMissingValue) {
  Trace_ptr t = make({1, 2});
  NodeList_ptr vars = NodeList_create();
  for (node_ptr v : {x, y, i}) NodeList_append(vars, v);
  EXPECT_TRUE(Trace_is_complete(t, vars, true));
  NodeList_append(vars, f);
  EXPECT_FALSE(Trace_is_complete(t, vars, true));
  EXPECT_NE(errors().find("Trace is missing a value for variable at step 1 : f\n"),
            std::string::npos)
      << errors();
  NodeList_destroy(vars);
  Trace_destroy(t);
}

// Writing the same value again succeeds and adds no second equation, while a different value is
// refused. The returned list belongs to the caller.
TEST_F(TraceTest, RigidFunctionsKeepTheirFirstValue) {
  Trace_ptr t = make({1});
  node_ptr app = find(NFUNCTION, atom("g"), find(CONS, num(1), nullptr));
  EXPECT_TRUE(Trace_rigidfunctions_put_value(t, app, num(4)));
  EXPECT_TRUE(Trace_rigidfunctions_put_value(t, app, num(4)));
  EXPECT_FALSE(Trace_rigidfunctions_put_value(t, app, num(5)));
  NodeList_ptr eqs = Trace_rigidfunctions_get_values(t);
  EXPECT_EQ(NodeList_get_length(eqs), 1u);
  NodeList_destroy(eqs);
  Trace_destroy(t);
}

TEST_F(TraceTest, StepContentsAsExpressions) {
  Trace_ptr t = make({1});
  // Nodes are shared, so equal expressions are the same pointer. Each value is put in front of the
  // earlier ones, so y precedes x although the walk visits x first. The unassigned f is left out,
  // and with no values at all the result is null.
  EXPECT_EQ(TraceUtils_fetch_as_big_and(t, Trace_first_iter(t), TRACE_ITER_SF_VARS),
            find(AND, find(EQUAL, y, num(0)), find(EQUAL, x, num(1))));
  EXPECT_EQ(TraceUtils_fetch_as_big_and(t, Trace_first_iter(t), TRACE_ITER_I_VARS), nullptr);
  Trace_destroy(t);
}
