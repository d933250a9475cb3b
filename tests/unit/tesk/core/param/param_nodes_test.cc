// Parametric node shapes, iteration ranges, guarded ports, assignment sets
// and selector parameters.
#include <climits>
#include <map>
#include <set>

#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/assoc.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamNodes.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/unit/tesk/core/formula_holds.h"
#include "tests/unit/tesk/core/tesk_test_env.h"

namespace {

// Base fixture for the port and selector tests below. Unlike the helper of the same name in the
// member tests, its range can make either relation strict and can carry a line number for
// messages.
class ParamTest : public TeskTest {
 protected:
  // lo REL i REL hi with the relations strict (LT) or not (LE).
  node_ptr range(node_ptr lo, bool lo_strict, const char* i, bool hi_strict, node_ptr hi,
                 int line = 1) {
    return node(CONS, fresh(lo_strict ? LT : LE, lo, atom(i), line),
                fresh(hi_strict ? LT : LE, atom(i), hi, line));
  }
  // The printer is a plain function pointer with a void argument, so a lambda passed here cannot
  // capture anything. The object to print travels through arg instead.
  std::string printed(void (*print)(FILE*, void*), void* arg) {
    FILE* out = tmpfile();
    print(out, arg);
    fflush(out);
    rewind(out);
    std::string text;
    for (int c; (c = fgetc(out)) != EOF;) text += static_cast<char>(c);
    fclose(out);
    return text;
  }
  std::string print_bound(IterationBound_ptr b) {
    return printed([](FILE* out, void* arg) { IterationBound_print(ITERATION_BOUND(arg), out); },
                   b);
  }
};

TEST_F(ParamTest, ConstructorsShareEqualNodesAndPutTheGuardWithTheReference) {
  node_ptr r = range(num(0), false, "i", true, atom("N"));
  // Without a guard the reference itself is the first child. With one, the first child becomes a
  // pair of reference and guard, and the second child holds the range or null in either case.
  node_ptr plain = ParamNodes_create_refinedby_body(nodes(), atom("c"), r, nullptr);
  EXPECT_EQ(node_get_type(plain), TESK_PARAM_REFINEDBY_BODY);
  EXPECT_EQ(car(plain), atom("c"));
  EXPECT_EQ(plain, ParamNodes_create_refinedby_body(nodes(), atom("c"), r, nullptr));
  node_ptr guarded = ParamNodes_create_refinedby_body(nodes(), atom("c"), nullptr, atom("g"));
  EXPECT_EQ(car(guarded), node(CONS, atom("c"), atom("g")));
  EXPECT_EQ(cdr(guarded), nullptr);
  // These checks return quietly on a well-formed node and end the process on a bad one, so
  // reaching the next line is the test.
  ParamNodes_check_param_refinedby_body_instance(plain);
  ParamNodes_check_param_refinedby_body_instance(guarded);

  node_ptr decl = parameter("N", integer());
  node_ptr port = ParamNodes_create_param_port(nodes(), decl, atom("g"));
  EXPECT_EQ(port, ParamNodes_create_param_port(nodes(), decl, atom("g")));
  // Besides checking the shape, this call hands back the declaration wrapped in the port node,
  // without its guard.
  EXPECT_EQ(ParamNodes_check_param_port_instance(port), decl);

  ParamNodes_check_cons_iteration_bound_instance(r);
  ParamNodes_check_iterative_node_instance(node(TESK_BIG_OR, atom("x"), r));
  // A header is the name, then a pair of index and guard, then the range. Index and range come
  // together; a header with only a guard leaves both of them null.
  ParamNodes_check_param_contract_header_instance(
      node(CONS, atom("c"), node(CONS, node(CONS, atom("i"), nullptr), r)));
  ParamNodes_check_param_contract_header_instance(
      node(CONS, atom("c"), node(CONS, node(CONS, nullptr, atom("g")), nullptr)));
}

// Each broken shape ends the process with code 4. EXPECT_EXIT runs the call in a child process, so
// the test goes on and can try the next shape.
TEST_F(ParamTest, BrokenShapesStopAsInvalidCode) {
  node_ptr r = range(num(0), false, "i", true, atom("N"));
  // An index variable without its range.
  EXPECT_EXIT(ParamNodes_check_param_contract_header_instance(
                  node(CONS, atom("c"), node(CONS, node(CONS, atom("i"), nullptr), nullptr))),
              ::testing::ExitedWithCode(4), "reached invalid code");
  // The second half of the range is the bare name N where a relation on the index is expected.
  EXPECT_EXIT(ParamNodes_check_cons_iteration_bound_instance(node(CONS, car(r), atom("N"))),
              ::testing::ExitedWithCode(4), "reached invalid code");
  // A big operator has no meaning without a range to run over, so a null second child is refused.
  EXPECT_EXIT(ParamNodes_check_iterative_node_instance(node(TESK_BIG_AND, atom("x"), nullptr)),
              ::testing::ExitedWithCode(4), "reached invalid code");
  EXPECT_EXIT(
      ParamNodes_check_param_port_instance(node(TESK_PARAM_REFINEDBY_BODY, atom("x"), nullptr)),
      ::testing::ExitedWithCode(4), "reached invalid code");
}

TEST_F(ParamTest, ContractHeadsPrintIndexRangeAndANonTrueGuard) {
  struct Case {
    node_ptr index_guard;
    node_ptr range;
    const char* text;
  };
  node_ptr r = range(num(0), false, "i", true, atom("N"));
  // A guard that is the TRUE node prints like no guard at all, so the first two rows give the same
  // text. The last row shows the fixed order of the parts: index, range, guard.
  const Case cases[] = {
      {nullptr, nullptr, "CONTRACT c"},
      {node(CONS, nullptr, node(TRUE, nullptr, nullptr)), nullptr, "CONTRACT c"},
      {node(CONS, nullptr, atom("g")), nullptr, "CONTRACT c if (g)"},
      {node(CONS, atom("i"), atom("g")), r, "CONTRACT c [i] (forall i, 0 <= i < N) if (g)"},
  };
  for (const Case& c : cases) {
    // With a null index_guard and a null range the inner pair is still built, so the printer gets
    // a header of the full shape each time.
    node_ptr header = node(CONS, atom("c"), node(CONS, c.index_guard, c.range));
    FILE* out = tmpfile();
    ParamNodes_print_param_contract_head(env, header, node_env_wff_printer(env), out);
    fflush(out);
    rewind(out);
    std::string text;
    for (int ch; (ch = fgetc(out)) != EOF;) text += static_cast<char>(ch);
    fclose(out);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(ParamTest, BoundsAreInstantiatedWhenNumberBoundsAgreeWithTheIntegers) {
  struct Case {
    bool lo_strict, hi_strict;
    int lower, upper;
    bool instantiated;
  };
  // The integers give the first index and one past the last, whatever the relations look like. So
  // 0 <= i < 3 agrees with 0 and 3, while 0 < i <= 3 agrees with 1 and 4.
  const Case cases[] = {
      {false, true, 0, 3, true},   // 0 <= i < 3
      {true, false, 1, 4, true},   // 0 < i <= 3
      {false, true, 1, 3, false},  // lower disagrees
      {true, false, 1, 3, false},  // upper disagrees
      {false, true, -1, -1, false},
  };
  for (const Case& c : cases) {
    IterationBound_ptr b =
        IterationBound_create(env, range(num(0), c.lo_strict, "i", c.hi_strict, num(3)));
    IterationBound_set_lower_bound(b, c.lower);
    IterationBound_set_upper_bound(b, c.upper);
    EXPECT_EQ(IterationBound_is_instantiated(b), c.instantiated) << c.lower << " " << c.upper;
    IterationBound_destroy(b);
  }
  // Setting integers is not enough on its own: with the name N as upper bound there is no number
  // to compare against, so the bound stays uninstantiated.
  IterationBound_ptr named = IterationBound_create(env, range(num(0), false, "i", true, atom("N")));
  IterationBound_set_lower_bound(named, 0);
  IterationBound_set_upper_bound(named, 3);
  EXPECT_FALSE(IterationBound_is_instantiated(named));
  IterationBound_destroy(named);
}

TEST_F(ParamTest, EmptyRangeWarnsAndInvertedRangeFails) {
  // The range is written as 0 <= i < 3, but the check looks at the stored integers. Setting them
  // to 3 and 3 makes the range empty without building another node.
  IterationBound_ptr b = IterationBound_create(env, range(num(0), false, "i", true, num(3), 7));
  IterationBound_set_lower_bound(b, 3);
  IterationBound_set_upper_bound(b, 3);
  // Equal bounds only give a warning, so the call succeeds. A lower bound greater than the upper
  // one, 3 against 2 below, is an error and fails the call.
  EXPECT_TRUE(ok([&] { IterationBound_check_instantiation(b); }));
  EXPECT_EQ(errors(),
            "Warning at line 7:\niterator 'i' has lower bound equal 3, which is equal to the "
            "upper bound.\n");
  // Expanding over an empty range gives no instance.
  EXPECT_EQ(IterationBound_expand_formula(b, node(AND, atom("i"), atom("x"))), nullptr);
  IterationBound_set_upper_bound(b, 2);
  EXPECT_FALSE(ok([&] { IterationBound_check_instantiation(b); }));
  EXPECT_NE(errors().find("Error at line 7:\niterator 'i' has lower bound equal 3, which is "
                          "greater than upper bound that is equal to 2.\n"),
            std::string::npos);
  // With 3 and 5 the check passes although the written upper bound is 3. It compares the two
  // integers with each other and not with the nodes.
  IterationBound_set_upper_bound(b, 5);
  EXPECT_TRUE(ok([&] { IterationBound_check_instantiation(b); }));
  IterationBound_destroy(b);
}

TEST_F(ParamTest, BoundsStepPastTheirNumbersUnlessThatPassesTheLargestInt) {
  // 0 < i <= 3 steps past both numbers, 0 <= i < 3 past neither.
  IterationBound_ptr open = IterationBound_create(env, range(num(0), true, "i", false, num(3), 7));
  // No relation here needs a step: the lower one includes its number, and the strict upper one
  // already names the end. That is why INT_MAX passes through unchanged below.
  IterationBound_ptr closed = IterationBound_create(env, range(num(0), false, "i", true, num(3)));
  // This is the last number from which a step still fits in an int: 2147483646 + 1 is 2147483647.
  EXPECT_EQ(IterationBound_first_index(open, INT_MAX - 1), INT_MAX);
  EXPECT_EQ(IterationBound_index_end(open, -1), 0);
  EXPECT_EQ(IterationBound_first_index(closed, INT_MAX), INT_MAX);
  EXPECT_EQ(IterationBound_index_end(closed, INT_MAX), INT_MAX);
  const std::string refused =
      "Error at line 7:\niterator 'i' reaches past the largest integer 2147483647.\n";
  // Both functions have the same signature and refuse INT_MAX with the same message, so the
  // captured errors hold the text twice.
  for (auto step : {IterationBound_first_index, IterationBound_index_end}) {
    EXPECT_FALSE(ok([&] { step(open, INT_MAX); }));
  }
  EXPECT_EQ(errors(), refused + refused);
  IterationBound_destroy(open);
  IterationBound_destroy(closed);
}

TEST_F(ParamTest, BoundRenamesItsIndexAndPrintsAsOneChain) {
  IterationBound_ptr b = IterationBound_create(env, range(num(0), true, "i", false, atom("N")));
  // The bound holds two relations, 0 < i and i <= N, but the shared index is printed just once.
  EXPECT_EQ(print_bound(b), "0 < i <= N");
  // The rename returns the right-hand relation that the bound now holds, so the caller gets i <= N
  // rewritten as k <= N.
  node_ptr right = IterationBound_set_index_var(b, atom("k"));
  EXPECT_EQ(right, IterationBound_get_right_side(b));
  EXPECT_EQ(IterationBound_get_index_var(b), atom("k"));
  EXPECT_EQ(print_bound(b), "0 < k <= N");
  IterationBound_ptr copy = IterationBound_copy(b);
  // The original goes first, so that the print below can only succeed on what the copy holds
  // itself.
  IterationBound_destroy(b);
  EXPECT_EQ(print_bound(copy), "0 < k <= N");
  IterationBound_destroy(copy);
}

// Adds a component to the base fixture, because parsing a port needs one to receive the
// declaration.
class ParamPortTest : public ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    comp = component("C");
  }
  void TearDown() override {
    // The component is destroyed before the base fixture is torn down, the reverse of the order in
    // SetUp.
    TeskComponent_destroy(comp);
    ParamTest::TearDown();
  }
  // The upper number of the written array type is a size, not a last index. Parsing turns a size
  // of 3 into the index range 0..2.
  node_ptr guarded_array(int size, int line = 1) {
    node_ptr type = node(ARRAY_TYPE, node(TWODOTS, num(0), num(size)), boolean());
    return ParamNodes_create_param_port(nodes(), port(2, "p", type, line), atom("g"));
  }
  TeskComponent_ptr comp = nullptr;
};

TEST_F(ParamPortTest, GuardedArraySizeDecidesThePort) {
  // A size of 0 is accepted and means that the component gets no port, which the caller sees as
  // null and not as an error.
  EXPECT_EQ(TeskParamUtil_parse_param_port(comp, guarded_array(0)), nullptr);
  node_ptr three = TeskParamUtil_parse_param_port(comp, guarded_array(3));
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(TeskComponent_get_port_type(comp, three),
            node(ARRAY_TYPE, node(TWODOTS, num(0), num(2)), boolean()));
  EXPECT_FALSE(ok([&] { TeskParamUtil_parse_param_port(comp, guarded_array(-2, 5)); }));
  EXPECT_NE(errors().find("Error at line 5: cannot instantiate port array 'p' with size = -2\n"),
            std::string::npos);
  // A size that is still a name is not instantiable yet.
  node_ptr named = ParamNodes_create_param_port(
      nodes(), port(2, "q", node(ARRAY_TYPE, node(TWODOTS, num(0), atom("N")), boolean())),
      nullptr);
  EXPECT_EQ(TeskParamUtil_parse_param_port(comp, named), nullptr);
}

TEST_F(ParamPortTest, OnlyANameInTheElementRangeMakesATypeParametric) {
  // The name N sits in the range of the elements, while the array itself has fixed numbers. This
  // is the one place where a name makes the type parametric.
  node_ptr elem_range = node(TWODOTS, num(0), atom("N"));
  node_ptr ranged = port(2, "r", node(ARRAY_TYPE, node(TWODOTS, num(0), num(1)), elem_range));
  EXPECT_TRUE(TeskParamUtil_is_port_type_parametric(comp, ranged));
  EXPECT_EQ(TeskParamUtil_get_param_port_type(comp, ranged), elem_range);
  EXPECT_EQ(
      TeskParamUtil_parse_param_port(comp, ParamNodes_create_param_port(nodes(), ranged, nullptr)),
      nullptr);

  // Here the name is in the array's index range and the elements are Boolean, so the type is not
  // parametric and the parametric type is null.
  node_ptr sized = port(2, "a", node(ARRAY_TYPE, node(TWODOTS, num(0), atom("N")), boolean()));
  EXPECT_FALSE(TeskParamUtil_is_port_type_parametric(comp, sized));
  EXPECT_EQ(TeskParamUtil_get_param_port_type(comp, sized), nullptr);
  // A type with numbers only needs no instantiation, and parsing returns the very port that was
  // passed in.
  node_ptr fixed = port(2, "b", node(TWODOTS, num(0), num(4)));
  EXPECT_FALSE(TeskParamUtil_is_port_type_parametric(comp, fixed));
  EXPECT_EQ(
      TeskParamUtil_parse_param_port(comp, ParamNodes_create_param_port(nodes(), fixed, nullptr)),
      fixed);
}

TEST_F(ParamTest, AssignmentSetsCombineAsAProductOnlyWhenBothAreNonEmpty) {
  // An assignment is a CONS list of name and value pairs, here with a single entry. Combining two
  // of them joins the lists.
  auto assign = [&](const char* p, int v) {
    return node(CONS, node(EQDEF, atom(p), num(v)), nullptr);
  };
  Set_t empty = Set_MakeEmpty();
  Set_t b = Set_AddMember(Set_MakeSingleton(assign("M", 1)), assign("M", 2));
  // The flag starts as true so that the first check can tell whether the call really wrote false
  // to it.
  bool product = true;
  // An empty set does not wipe out the other operand, as a plain product would: the non-empty set
  // is the result, whichever side it is on.
  EXPECT_EQ(TeskParamUtil_unify_assignment_sets(env, empty, b, &product), b);
  EXPECT_FALSE(product);
  EXPECT_EQ(TeskParamUtil_unify_assignment_sets(env, b, empty, &product), b);
  EXPECT_FALSE(product);

  Set_t a = Set_AddMember(Set_MakeSingleton(assign("N", 1)), assign("N", 2));
  Set_t ab = TeskParamUtil_unify_assignment_sets(env, a, b, &product);
  EXPECT_TRUE(product);
  // Two values for N and two for M give 2 * 2 = 4 combinations.
  ASSERT_EQ(Set_GiveCardinality(ab), 4);
  std::vector<node_ptr> got;
  for (Set_Iterator_t it = Set_GetFirstIter(ab); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    got.push_back(static_cast<node_ptr>(Set_GetMember(ab, it)));
  }
  auto pair = [&](int n, int m) {
    return node(CONS, node(EQDEF, atom("N"), num(n)),
                node(CONS, node(EQDEF, atom("M"), num(m)), nullptr));
  };
  // The first set varies slowest, and its assignment comes first in each list. The expected order
  // relies on the iterator giving members in the order in which they were added.
  EXPECT_EQ(got, (std::vector<node_ptr>{pair(1, 1), pair(1, 2), pair(2, 1), pair(2, 2)}));
  EXPECT_EQ(Set_GiveCardinality(a), 2);  // the inputs are kept
  Set_ReleaseSet(ab);
  Set_ReleaseSet(a);
  Set_ReleaseSet(b);
  Set_ReleaseSet(empty);
}

// Three selectors declared as frozen Boolean variables, and two formulas.
class SelectorTest : public ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    st = TeskSymbTable_create(env);
    SymbLayer_ptr layer =
        SymbTable_create_layer(st, "_tighten_param_layer_", SYMB_LAYER_POS_DEFAULT);
    for (node_ptr& s : sel) {
      // The list starts as null and is made by the first call; each call then adds its new
      // selector to it. After the loop it holds three names.
      s = TeskParamUtil_create_parameter(st, &all);
      SymbLayer_declare_frozen_var(layer, s, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    }
  }
  void TearDown() override {
    NodeList_destroy(all);
    TeskSymbTable_destroy(st);
    ParamTest::TearDown();
  }
  // The formula is read against two lists: the full list tells which names are selectors, and the
  // chosen list tells which of them count as true.
  node_ptr remove(node_ptr formula, std::initializer_list<node_ptr> chosen) {
    NodeList_ptr list = NodeList_create();
    for (node_ptr c : chosen) NodeList_append(list, c);
    node_ptr result = TeskParamUtil_remove_parameters(env, formula, list, all, st);
    NodeList_destroy(list);
    return result;
  }
  SymbTable_ptr st = nullptr;
  NodeList_ptr all = nullptr;
  node_ptr sel[3] = {};
};

TEST_F(SelectorTest, SelectorsAreFreshAndListed) {
  EXPECT_EQ(NodeList_get_length(all), 3u);
  EXPECT_NE(sel[0], sel[1]);
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(print(sel[0]).rfind("__param_", 0), 0u);
  NodeList_ptr from_set = nullptr;
  // The conjunction is flattened from left to right and a negation is dropped, so s2 & (!s0 & s1)
  // gives s2, s0, s1.
  TeskParamUtil_min_params_formula_to_list(
      env, node(AND, sel[2], node(AND, node(NOT, sel[0], nullptr), sel[1])), &from_set);
  ASSERT_NE(from_set, nullptr);
  std::vector<node_ptr> got;
  NODE_LIST_FOREACH(from_set, it) got.push_back(NodeList_get_elem_at(from_set, it));
  EXPECT_EQ(got, (std::vector<node_ptr>{sel[2], sel[0], sel[1]}));
  NodeList_destroy(from_set);
}

TEST_F(SelectorTest, RemovalKeepsWhatTheChosenSelectorsAllow) {
  node_ptr a = atom("a"), b = atom("b"), c = atom("c");
  // The three parts cover a positive guard, a negated guard and a guard made of two selectors.
  node_ptr pos = node(IMPLIES, sel[0], a);
  node_ptr neg = node(IMPLIES, node(NOT, sel[1], nullptr), b);
  node_ptr both = node(IMPLIES, node(AND, sel[0], sel[2]), c);
  node_ptr f = node(AND, pos, node(AND, neg, both));
  // No selector chosen: positive guards go, negated ones stay unguarded.
  EXPECT_EQ(remove(f, {}), b);
  // Choosing s0 releases a. The unchosen s1 keeps b, and the part guarded by s0 & s2 goes because
  // s2 is missing.
  EXPECT_EQ(remove(f, {sel[0]}), node(AND, a, b));
  // Now s1 is chosen, so its negated guard is false and b drops out, while s0 and s2 together
  // release c.
  EXPECT_EQ(remove(f, {sel[0], sel[1], sel[2]}), node(AND, a, c));
  EXPECT_EQ(remove(node(AND, pos, both), {}), nullptr);  // nothing left reads as true
  // X keeps its guard in place; G and F are looked into.
  node_ptr next = node(X, pos, nullptr);
  // The selector s0 is not chosen, yet the guarded part stays, since nothing under X is rewritten.
  EXPECT_EQ(remove(next, {}), next);
  EXPECT_EQ(remove(node(G, pos, nullptr), {}), nullptr);
  EXPECT_EQ(remove(node(F, pos, nullptr), {sel[0]}), node(F, a, nullptr));
  // An implication not guarded by a selector needs both sides.
  EXPECT_EQ(remove(node(IMPLIES, a, pos), {}), nullptr);
  // Only the inner guard is taken off. The result a -> a is left as it is and not reduced to true.
  EXPECT_EQ(remove(node(IMPLIES, a, pos), {sel[0]}), node(IMPLIES, a, a));
  EXPECT_EQ(remove(nullptr, {}), nullptr);
}

TEST_F(SelectorTest, DeclarationCopiesTheTableWithSelectorsAndFreshVariables) {
  SymbLayer_ptr model = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
  node_ptr x = TeskSymbTable_resolve_symbol(st, atom("x"), nullptr);
  node_ptr y = TeskSymbTable_resolve_symbol(st, atom("y"), nullptr);
  node_ptr x_fresh = TeskSymbTable_resolve_symbol(st, atom("x_fresh"), nullptr);
  SymbLayer_declare_state_var(model, x, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  SymbLayer_declare_input_var(model, y, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  node_ptr s_new = TeskSymbTable_resolve_symbol(st, atom("s_new"), nullptr);
  NodeList_ptr selectors = NodeList_create_from_element(s_new);
  hash_ptr map = new_assoc();
  // The map is keyed by the name without its empty context, so the resolved x has to be stripped
  // first. The value x_fresh keeps its resolved form.
  insert_assoc(map, TeskNode_remove_nil_context_from_expr(env, x), x_fresh);  // y has none
  Olist_ptr maps = Olist_create();
  Olist_append(maps, map);

  SymbTable_ptr copy = TeskParamUtil_declare_params_and_fresh_vars(env, st, selectors, maps);
  // The fresh variable takes the kind of the variable it stands for: x is a state variable, so
  // x_fresh is one too. Selectors are declared as frozen variables instead.
  EXPECT_TRUE(SymbTable_is_symbol_state_var(copy, x_fresh));
  EXPECT_TRUE(SymbTable_is_symbol_frozen_var(copy, s_new));
  EXPECT_TRUE(SymbTable_is_symbol_input_var(copy, y));
  EXPECT_NE(SymbTable_get_layer(copy, "_fresh_vars_layer_"), nullptr);
  EXPECT_FALSE(SymbTable_is_symbol_declared(st, x_fresh));  // the given table is left alone
  EXPECT_FALSE(SymbTable_is_symbol_declared(st, s_new));
  SymbTable_destroy(copy);

  // With no maps at all the layer for fresh variables is not even created, but the selectors are
  // still declared.
  SymbTable_ptr plain = TeskParamUtil_declare_params_and_fresh_vars(env, st, selectors, nullptr);
  EXPECT_EQ(SymbTable_get_layer(plain, "_fresh_vars_layer_"), nullptr);
  EXPECT_TRUE(SymbTable_is_symbol_frozen_var(plain, s_new));
  SymbTable_destroy(plain);
  Olist_destroy(maps);
  // The list of maps does not own its maps, so this one is freed separately.
  free_assoc(map);
  NodeList_destroy(selectors);
}

TEST_F(SelectorTest, MinimalSetsAreThePrimeImplicantsOfTheRegion) {
  NodeList_ptr selectors = NodeList_create();
  for (node_ptr s : sel) NodeList_append(selectors, s);
  // An empty table is used here because the fixture's own table already declares the three
  // selectors.
  SymbTable_ptr model = TeskSymbTable_create(env);
  SymbTable_ptr over = TeskParamUtil_declare_params_and_fresh_vars(env, model, selectors, nullptr);
  // s0 | (s1 & s2) has exactly the two primes s0 and s1 & s2.
  node_ptr region = node(OR, sel[0], node(AND, sel[1], sel[2]));
  Set_t sets = TeskParamUtil_generate_minimal_params_set(env, region, over);
  // Sets of sets make the comparison independent of the order of the primes and of the selectors
  // within each prime.
  std::set<std::set<node_ptr>> got;
  for (Set_Iterator_t it = Set_GetFirstIter(sets); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    NodeList_ptr list = nullptr;
    TeskParamUtil_min_params_formula_to_list(env, static_cast<node_ptr>(Set_GetMember(sets, it)),
                                             &list);
    std::set<node_ptr> one;
    NODE_LIST_FOREACH(list, l) one.insert(NodeList_get_elem_at(list, l));
    NodeList_destroy(list);
    got.insert(one);
  }
  // A larger choice such as s0 with s1 also lies in the region but is not listed, because s0 alone
  // is enough.
  EXPECT_EQ(got, (std::set<std::set<node_ptr>>{{sel[0]}, {sel[1], sel[2]}}));
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_BDD_ENCODER));  // nothing left behind
  Set_ReleaseSet(sets);
  NodeList_destroy(selectors);
  TeskSymbTable_destroy(model);
}

// The region engines need the extended checker's packages and options.
class RegionTest : public TeskTest {
 protected:
  // This replaces the base setup and does not call it: the environment comes from
  // tesk_lib_env_create, and TearDown must release it with the matching destroy call.
  void SetUp() override {
    env = tesk_lib_env_create();
    err = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env), err);
    // This table is needed only while the selector names are made. The names outlive it and are
    // later declared in the table of the test.
    SymbTable_ptr names = TeskSymbTable_create(env);
    for (node_ptr& s : sel) s = TeskParamUtil_create_parameter(names, &all);
    TeskSymbTable_destroy(names);
  }
  void TearDown() override {
    NodeList_destroy(all);
    tesk_lib_env_destroy(env);
  }
  NodeList_ptr all = nullptr;
  node_ptr sel[3] = {};
};

TEST_F(RegionTest, RegionsAreTheSelectorValuesUnderWhichTheFormulaIsValid) {
  SymbTable_ptr model = TeskSymbTable_create(env);
  SymbLayer_ptr layer = SymbTable_create_layer(model, "model", SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(model, "model", MODEL_LAYERS_CLASS);
  SymbTable_set_default_layers_class_name(model, MODEL_LAYERS_CLASS);  // as a component's table
  node_ptr x = TeskSymbTable_resolve_symbol(model, atom("x"), nullptr);
  node_ptr y = TeskSymbTable_resolve_symbol(model, atom("y"), nullptr);
  SymbLayer_declare_state_var(layer, x, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  SymbLayer_declare_input_var(layer, y, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  // The regions are computed over this extended copy of the model, which also knows the selectors
  // as variables.
  SymbTable_ptr over = TeskParamUtil_declare_params_and_fresh_vars(env, model, all, nullptr);
  const node_ptr s0 = sel[0], s1 = sel[1], s2 = sel[2];
  auto always = [&](node_ptr f) { return node(G, f, nullptr); };
  auto eventually = [&](node_ptr f) { return node(F, f, nullptr); };
  auto next = [&](node_ptr f) { return node(X, f, nullptr); };
  auto implies = [&](node_ptr a, node_ptr b) { return node(IMPLIES, a, b); };
  auto neg = [&](node_ptr a) { return node(NOT, a, nullptr); };
  // Every variable is free, so a guarded part is valid only when its
  // selector drops it (a true selector); the expected regions hold by
  // construction, and more true selectors never make a formula fail.
  struct Case {
    node_ptr formula;
    // The function gives the expected verdict for s0, s1 and s2. Inside one G, x or its negation
    // holds at each step, so the second case needs no selector. Split over two G operators, x may
    // change along a path, so s0 or s1 must be true.
    bool (*expected)(bool, bool, bool);
  } cases[] = {
      {always(implies(neg(s0), x)), [](bool a, bool, bool) { return a; }},
      {always(node(OR, implies(neg(s0), x), implies(neg(s1), neg(x)))),
       [](bool, bool, bool) { return true; }},
      {node(OR, always(implies(neg(s0), x)), always(implies(neg(s1), neg(x)))),
       [](bool a, bool b, bool) { return a || b; }},
      {always(implies(neg(node(OR, s0, s2)), node(AND, x, y))),
       [](bool a, bool, bool c) { return a || c; }},
      {eventually(implies(neg(s1), x)), [](bool, bool b, bool) { return b; }},
      {node(AND, always(implies(neg(s0), next(x))), always(implies(neg(s2), node(OR, y, neg(y))))),
       [](bool a, bool, bool) { return a; }},
      {always(x), [](bool, bool, bool) { return false; }},
  };
  // The table held by the environment and the number of layers are noted first, because the
  // computation may change both while it runs and has to restore them.
  void* own_table = KorvuEnv_get_value(env, ENV_SYMB_TABLE);
  const int layers_before = NodeList_get_length(SymbTable_get_layers(over));
  for (const Case& c : cases) {
    node_ptr region = nullptr;
    // A failure must stop the test here, since the region would still be null in the checks below.
    ASSERT_TRUE(ok([&] {
      region = TeskParamUtil_compute_param_region(env, nullptr, c.formula, all, over);
    })) << errors();
    // The three low bits of v give the 8 valuations. For v = 5 the selectors s0 and s2 are true
    // and s1 is false.
    for (int v = 0; v < 8; ++v) {
      const bool a = v & 1, b = v & 2, d = v & 4;
      EXPECT_EQ(formula_holds(region, {{s0, a}, {s1, b}, {s2, d}}), c.expected(a, b, d))
          << "valuation " << v << " of case " << (&c - cases);
    }
    // The environment and the table are as they were before.
    EXPECT_EQ(KorvuEnv_get_value(env, ENV_SYMB_TABLE), own_table);
    // The cases share one environment, so an encoder or machine left behind by one would be seen
    // by the next. The keys are therefore checked after each case.
    for (const char* key : {ENV_BDD_ENCODER, ENV_BOOL_ENCODER, ENV_BE_ENCODER, ENV_SEXP_FSM,
                            ENV_BE_FSM, ENV_FLAT_HIERARCHY})
      EXPECT_FALSE(KorvuEnv_has_value(env, key)) << key;
    EXPECT_EQ(NodeList_get_length(SymbTable_get_layers(over)), layers_before);
    EXPECT_FALSE(SymbTable_has_layer(over, DETERM_LAYER_NAME));
  }
  // An error (an undeclared name) fails the caller and leaves as little.
  node_ptr undeclared = TeskSymbTable_resolve_symbol(model, atom("z"), nullptr);
  // The name z is resolved but has no declaration, so the computation fails midway. The checks
  // after it show that the table is put back and the encoder removed on this path as well.
  EXPECT_FALSE(ok([&] {
    TeskParamUtil_compute_param_region(env, nullptr, always(implies(neg(s0), undeclared)), all,
                                       over);
  }));
  EXPECT_EQ(KorvuEnv_get_value(env, ENV_SYMB_TABLE), own_table);
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_BDD_ENCODER));
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_SEXP_FSM));
  SymbTable_destroy(over);
  TeskSymbTable_destroy(model);
}

}  // namespace
