// Evaluation of parameter expressions and expansion of count, big_or and
// big_and over the values of a component's architecture parameters.
#include <string>

#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskArchParamHandler.h"
#include "tesk/core/param/TeskParamExprResolver.h"
#include "tests/unit/tesk/core/param/param_spec_env.h"

namespace {

// Checks folding of parameter expressions and expansion of iterative operators against one small
// component. Formulas are parsed from text, handed to the resolver inside ok, normalized, and
// compared as node pointers with an expected formula that took the same route. An error that
// unwinds becomes the atom FAILED, so the tests can tell refusal from a result and then compare
// the printed message. The tests share the values set up here: N is 2, D is 3 once evaluated, and
// M stays symbolic.
class ResolverTest : public ParamSpecTest {
 protected:
  // C with parameters N = 2 and M (no value), both architectural, and the
  // define D := N + 1.
  void SetUp() override {
    ParamSpecTest::SetUp();
    c = add_type("C", true);
    declare_parameter(c, "N");
    declare_parameter(c, "M");
    TeskComponent_declare_interface_define(c, define("D", formula("N + 1")));
    // From here on the inherited TearDown destroys the instantiator and does not destroy spec
    // separately.
    instantiator = TeskInstantiator_create(spec, TeskParamFileHandler_create(env, nullptr));
    Set_t pairs = Set_MakeEmpty();
    pairs = Set_AddMember(pairs, dot(atom("C"), atom("N")));
    pairs = Set_AddMember(pairs, dot(atom("C"), atom("M")));
    TeskArchParamHandler_add_arch_parameters_from_collector(instantiator, pairs);
    Set_ReleaseSet(pairs);
    // M gets no entry, so it is a known architectural parameter without a value.
    TeskComponent_add_arch_parameters_from_cons(
        c, node(CONS, node(EQDEF, atom("N"), num(2)), nullptr));
  }
  // Expected and actual trees must both pass through here before EXPECT_EQ, which compares node
  // pointers and not their structure.
  node_ptr normal(node_ptr n) { return tesk_normalize(env, n); }
  node_ptr expanded(const std::string& text) {
    node_ptr result = nullptr;
    const bool done = ok([&] {
      result = TeskParamExprResolver_resolve_iterative_nodes(instantiator, c, formula(text));
    });
    // After an error result is still null, so it is not normalized.
    return done ? normal(result) : atom("FAILED");
  }
  node_ptr evaluated(const std::string& text) {
    node_ptr result = nullptr;
    const bool done = ok([&] {
      result = TeskParamExprResolver_eval_param_expr(instantiator, c, formula(text), nullptr);
    });
    return done ? normal(result) : atom("FAILED");
  }

  TeskComponent_ptr c = nullptr;
};

// An empty range gives the neutral element: TRUE, FALSE or 0. Strict and inclusive bounds mix, so
// 1 < i <= 3 yields 2 and 3. The arguments of count come out in descending index order. In the
// nested case the inner range starts at i: i = 0 gives j = 0 and 1, i = 1 gives only j = 1.
TEST_F(ResolverTest, IterativeOperatorsExpandOverKnownRanges) {
  const struct {
    const char* text;
    const char* expansion;
  } cases[] = {
      {"big_and(for 0 <= i < 0, p[i])", "TRUE"},
      {"big_or(for 0 <= i < 0, p[i])", "FALSE"},
      {"count(for 0 <= i < 0, p[i])", "0"},
      {"big_and(for 1 < i <= 3, p[i])", "p[2] & p[3]"},
      {"big_or(for 0 <= i < N, p[i] & q)", "(p[0] & q) | (p[1] & q)"},
      {"count(for 0 <= i < N + 1, p[i])", "count(p[2], p[1], p[0])"},
      {"count(for 0 <= i < 1, p[i], q[i])", "count(p[0], q[0])"},
      {"big_and(for 0 <= i < D, TRUE)", "TRUE & TRUE & TRUE"},
      {"big_and(for 0 <= i < 2, big_or(for i <= j < 2, r[i][j]))", "(r[0][0] | r[0][1]) & r[1][1]"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(expanded(k.text), normal(formula(k.expansion))) << k.text;
  }
}

// Without a value for M the operator stays, but its bounds are rewritten: 0 < i becomes 1 <= i,
// and i <= M becomes i < M + 1.
TEST_F(ResolverTest, RangeOverAParameterWithoutValueStaysInHalfOpenForm) {
  EXPECT_EQ(expanded("big_or(for 0 < i <= M, p[i])"),
            normal(formula("big_or(for 1 <= i < M + 1, p[i])")));
  // The index of the unexpanded operator may bound an inner one.
  EXPECT_EQ(expanded("big_or(for 0 <= i < M, big_and(for 0 <= j < i, q[j]))"),
            normal(formula("big_or(for 0 <= i < M, big_and(for 0 <= j < i, q[j]))")));
}

// A body that lacks the index is refused when it is the symbol p, while the constant TRUE is
// accepted in the expansion test. A plain unknown symbol and a dotted one give different messages.
TEST_F(ResolverTest, EvaluationErrors) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"big_and(for 0 <= i < 2, p)",
       "Error: invalid big and formula at line 1 where expr 'p' has not index var 'i'.\n"},
      {"N + x", "Error: line 1, 'x' is not an arch parameter.\n"},
      {"N + s.K",
       "Error at line 1: \nexpression 'N + s.K' contains symbols that are not architectural "
       "parameters of component 'C'.\n"},
  };
  for (const auto& k : cases) {
    clear_errors();
    // Texts starting with b are the big_and case and go through expansion; the others go through
    // evaluation.
    EXPECT_EQ(k.text[0] == 'b' ? expanded(k.text) : evaluated(k.text), atom("FAILED")) << k.text;
    EXPECT_EQ(errors(), k.message) << k.text;
  }
}

// The assignment enumeration reads parameter expressions over unbounded
// integers: a value the 32-bit constants cannot hold, or a quotient by
// zero, is refused instead of wrapped or left unevaluated; values at the
// edge of the range are exact.
TEST_F(ResolverTest, IntegerArithmeticIsExactOrRefused) {
  // N is 2, so N * 1073741823 is 2147483646 and fits, while N * 1073741824 is 2147483648, one past
  // the largest value. Dividing -2147483648 by 1 - N, which is -1, overflows the same way. The
  // messages quote the whole expression with its parameter and define names, not their values.
  const struct {
    const char* text;
    const char* value;  // null: refused with the message
    const char* message;
  } cases[] = {
      {"N * 1073741823", "2147483646", ""},
      {"N * 1073741823 - 2147483644", "2", ""},
      {"0 - 2147483647 - 1 + N", "-2147483646", ""},
      {"7 mod N", "1", ""},
      {"N * 1073741824", nullptr,
       "Error at line 1: integer overflow in expression 'N * 1073741824'.\n"},
      {"N * 1073741824 * 4 + 1", nullptr,
       "Error at line 1: integer overflow in expression '(N * 1073741824) * 4 + 1'.\n"},
      {"0 - 2147483647 - N", nullptr,
       "Error at line 1: integer overflow in expression '(0 - 2147483647) - N'.\n"},
      {"(0 - 2147483647 - (N - 1)) / (1 - N)", nullptr,
       "Error at line 1: integer overflow in expression '((0 - 2147483647) - (N - 1)) / (1 - "
       "N)'.\n"},
      {"- (0 - 2147483647 - (N - 1))", nullptr,
       "Error at line 1: integer overflow in expression '-((0 - 2147483647) - (N - 1))'.\n"},
      {"N / (N - N)", nullptr, "Error at line 1: division by zero in expression 'N / (N - N)'.\n"},
      {"N mod (N - 2)", nullptr,
       "Error at line 1: division by zero in expression 'N mod (N - 2)'.\n"},
      {"D * 1073741824", nullptr,
       "Error at line 1: integer overflow in expression 'D * 1073741824'.\n"},
  };
  for (const auto& k : cases) {
    clear_errors();
    EXPECT_EQ(evaluated(k.text), k.value != nullptr ? num(std::stoi(k.value)) : atom("FAILED"))
        << k.text;
    // Accepted cases expect an empty text, which also checks that nothing was reported.
    EXPECT_EQ(errors(), k.message) << k.text;
  }
  // The bound of an iterative operator made half-open is refused the same
  // way, not wrapped to the smallest integer.
  clear_errors();
  EXPECT_EQ(expanded("big_or(for 2147483647 < i <= 2147483647, p[i])"), atom("FAILED"));
  EXPECT_EQ(errors(), "Error at line 1: integer overflow in expression '2147483647 + 1'.\n");
}

TEST_F(ResolverTest, EvaluationFoldsValuesAndKeepsTheRestSymbolic) {
  EXPECT_EQ(evaluated("N * 3 + 1"), num(7));
  EXPECT_EQ(evaluated("N < M"), normal(formula("2 < M")));
  // A define is evaluated, and its body replaced by the value.
  EXPECT_EQ(evaluated("D - 1"), num(2));
  // SetUp gave D the body N + 1; evaluating D - 1 stored 3 in the component, so this check has to
  // come after that evaluation.
  EXPECT_EQ(TeskComponent_get_define_body(c, atom("D")), num(3));
}

// The index i is no architectural parameter, yet it may stay in the guard: i < N - 1 becomes i <
// 1.
TEST_F(ResolverTest, ContractGuardMayUseTheContractIndex) {
  IterationBound_ptr bound = IterationBound_create(
      env, node(CONS, node(LE, num(0), atom("i")), node(LT, atom("i"), atom("N"))));
  ParamTeskContract_ptr contract = ParamTeskContract_create(
      env, atom("k"), atom("i"), formula("TRUE"), formula("p[i]"), formula("i < N - 1"), bound);
  ASSERT_TRUE(ok([&] { TeskParamExprResolver_resolve_param_contract(instantiator, c, contract); }))
      << errors();
  EXPECT_EQ(normal(ParamTeskContract_get_guard(contract)), normal(formula("i < 1")));
  // The bound handed to the contract is resolved in place: 0 <= i < N becomes lower bound 0 and
  // exclusive upper bound 2.
  EXPECT_TRUE(IterationBound_is_instantiated(bound));
  EXPECT_EQ(IterationBound_get_lower_bound(bound), 0);
  EXPECT_EQ(IterationBound_get_upper_bound(bound), 2);
  ParamTeskContract_destroy(contract);
}

}  // namespace
