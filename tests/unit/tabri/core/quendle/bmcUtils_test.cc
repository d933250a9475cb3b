// The shared services of the SMT bounded model checkers.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/node/node_kinds.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

using BroxBmcUtilsTest = BroxEncTest;

// One past operator anywhere is enough to make a formula impure. The two AND rows place it once on
// the left and once on the right, so both operands must be visited; NEXT does not count as past.
TEST_F(BroxBmcUtilsTest, PureFutureFormulas) {
  build("MODULE main\nVAR a : boolean; b : boolean;\n");
  node_ptr a = name("a"), b = name("b");
  const struct {
    node_ptr formula;
    bool pure;
  } cases[] = {
      {mk(G, mk(IMPLIES, a, mk(X, b))), true},
      {mk(U, a, b), true},
      {mk(S, a, b), false},
      {mk(F, mk(Y, a)), false},
      {mk(AND, mk(Y, a), b), false},
      {mk(AND, b, mk(O, a)), false},
      {mk(NOT, mk(EQUAL, a, mk(NEXT, b))), true},
  };
  for (const auto& c : cases) EXPECT_EQ(Brox_Bmc_Utils_is_pure_future(c.formula), c.pure);
}

TEST_F(BroxBmcUtilsTest, NegationNormalForm) {
  build("MODULE main\nVAR a : boolean; b : boolean;\n");
  // The negation moves down to the variables and turns the conjunction into a disjunction.
  EXPECT_EQ(print(brox_bmc_make_nnf(st(), parse("!(a & b)"))), "(!a | !b)");
}

TEST_F(BroxBmcUtilsTest, LemmasGroupedByTimespan) {
  build("MODULE main\nVAR a : boolean; b : boolean;\n");
  node_ptr a = name("a"), b = name("b");
  // The timespan is the distance between the latest and earliest time, whatever their order:
  // span(5, 4) has 1.
  auto span = [&](int from, int to) { return mk(OR, at(a, from), at(b, to)); };
  // Timespans 1, 0, 2, 1, 0, 1: listed out of order on purpose.
  node_ptr lemmas = nullptr;
  for (node_ptr l : {span(0, 1), span(3, 3), span(1, 3), span(2, 3), span(1, 1), span(5, 4)}) {
    // Prepending reverses the list, yet the dump follows neither order: within a group, lemmas
    // come out by time, so span(1, 1) precedes span(3, 3) and span(0, 1) precedes span(2, 3).
    lemmas = mk(CONS, l, lemmas);
  }
  take_output();
  // The last argument is the largest timespan printed in full; groups above it are only counted.
  brox_bmc_print_theory_lemmas(st(), lemmas, 1);
  EXPECT_EQ(take_output(),
            "-- dumping 2 lemmas with timespan = 0\n"
            "1: (@1{a} | @1{b})\n"
            "2: (@3{a} | @3{b})\n"
            "-- dumping 3 lemmas with timespan = 1\n"
            "1: (@0{a} | @1{b})\n"
            "2: (@2{a} | @3{b})\n"
            "3: (@5{a} | @4{b})\n"
            "-- skipping 1 lemmas with timespan = 2\n");
  brox_bmc_print_theory_lemmas(st(), nullptr, 1);
  EXPECT_EQ(take_output(), "(no theory lemma available)\n");
}

TEST_F(BroxBmcUtilsTest, ModelIsRegisteredAsATrace) {
  build("MODULE main\nVAR a : boolean;\nINIT a\nTRANS next(a) = !a\n");
  ASSERT_EQ(BroxEnc_assert_expr(brox, BroxBmc_Model_GetPathWithInit(brox, sexp, 2)), 0);
  // The trace is read from the solver's model, so a satisfiable result has to come first.
  ASSERT_EQ(BroxEnc_solve(brox), 1);
  auto* traces = trace_env_trace_mgr(env);
  const int before = TraceMgr_get_size(traces);
  // The returned index counts from zero, so it equals the number of traces held before the call.
  EXPECT_EQ(Brox_Bmc_Utils_extract_register_trace(sexp, brox, TRACE_TYPE_CNTEXAMPLE, "smt", 2),
            before);
  EXPECT_EQ(TraceMgr_get_size(traces), before + 1);
}

}  // namespace
