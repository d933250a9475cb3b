/*
 * Checks the functions that take expression trees apart and rebuild them: contexts put on and
 * taken off, substitution, searches, iterative operators, type printing, evaluation and the search
 * for time-flow operators. Nodes made with the builders are shared, so equal structure means equal
 * pointers and EXPECT_EQ on two nodes compares whole expressions; the trees made with fresh and
 * name_at are the unshared exceptions. Most tests build a small expression, call one function and
 * compare nodes or sets, and the sets and lists they obtain are released by the tests.
 * Substitution is also run on random expressions, with repeated single substitutions as the
 * reference result.
 */
#include "tesk/core/utils/TeskNode.h"

#include <functional>
#include <random>
#include <vector>

#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/node/node_env.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/parser/teskParserInt.h"
#include "tesk/core/utils/TeskUtils.h"
#include "unit/tesk/core/tesk_test_env.h"

namespace {

// Short builders for the shapes used below, and two readers that turn the library's sets and lists
// into vectors, which compare and print well in a failed expectation.
class TeskNodeTest : public TeskTest {
 protected:
  NodeMgr_ptr nm() { return nodes(); }
  node_ptr plus(node_ptr a, node_ptr b) { return node(PLUS, a, b); }
  node_ptr next(node_ptr a) { return node(NEXT, a, nullptr); }
  node_ptr conj(node_ptr a, node_ptr b) { return node(AND, a, b); }
  node_ptr elem(node_ptr a, int i) { return node(ARRAY, a, num(i)); }
  // lo <= i < hi (hi exclusive) or lo <= i <= hi.
  node_ptr range(const char* index, int lo, int hi, bool inclusive = false) {
    // A range is a CONS of two comparisons with the index on the right of the first and on the
    // left of the second, so range("i", 0, 2) is the pair 0 <= i and i < 2.
    return node(CONS, node(LE, num(lo), atom(index)),
                node(inclusive ? LE : LT, atom(index), num(hi)));
  }
  // Puts the body on the left and the range on the right of the operator; the range is fixed at 0,
  // 1 and 2, since the tests that use it look at the index names and not at the bounds.
  node_ptr big(int kind, node_ptr body, const char* index) {
    return node(kind, body, range(index, 0, 3));
  }
  // Keeps the set's iteration order, so comparing the result with a vector of several members also
  // fixes that order.
  std::vector<node_ptr> members(Set_t set) {
    std::vector<node_ptr> out;
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      out.push_back(Set_GetMember(set, it));
    }
    return out;
  }
  std::vector<node_ptr> elements(Olist_ptr list) {
    std::vector<node_ptr> out;
    OLIST_FOREACH(list, it) out.push_back(static_cast<node_ptr>(Oiter_element(it)));
    return out;
  }
};

TEST_F(TeskNodeTest, ContextsComeOffAndGoOn) {
  node_ptr a = atom("a");
  node_ptr b = atom("b");
  node_ptr inst = atom("inst");
  // Empty contexts are removed; a real one stays.
  EXPECT_EQ(TeskNode_remove_nil_context_from_expr(env, dot(nullptr, atom("x"))), atom("x"));
  EXPECT_EQ(TeskNode_remove_nil_context_from_expr(env, dot(dot(nullptr, a), b)), dot(a, b));
  EXPECT_EQ(TeskNode_remove_nil_context_from_expr(env, dot(a, b)), dot(a, b));

  // inst.p gives p, inst.a[2] gives a[2], a plain name itself.
  struct Case {
    node_ptr in, symbol, expr;
  };
  const Case cases[] = {
      {dot(inst, atom("p")), atom("p"), atom("p")},
      {elem(dot(inst, a), 2), elem(a, 2), elem(a, 2)},
      {elem(a, 2), elem(a, 2), elem(a, 2)},
      {a, a, a},
      {num(3), num(3), num(3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TeskNode_uncontextualize_symbol(env, c.in), c.symbol) << print(c.in);
    EXPECT_EQ(TeskNode_get_uncontextualized_expr(nm(), c.in), c.expr) << print(c.in);
  }
  // The same removal over a whole expression: inst.a + next(inst.b[1]) becomes a + next(b[1]),
  // with operators and indexes kept.
  EXPECT_EQ(TeskNode_uncontextualize_expr(env, plus(dot(inst, a), next(elem(dot(inst, b), 1)))),
            plus(a, next(elem(b, 1))));
  node_ptr unchanged = plus(a, num(1));
  EXPECT_EQ(TeskNode_uncontextualize_expr(env, unchanged), unchanged);

  // x + next(y) in inst; x exempt stays as it is.
  node_ptr x = atom("x");
  node_ptr y = atom("y");
  node_ptr e = plus(x, next(y));
  // A plain name gets the context at every depth, also below next.
  node_ptr in_inst = TeskNode_contextualize_expr(env, e, inst, nullptr);
  EXPECT_EQ(in_inst, plus(TeskNode_concat_contexts(env, inst, x),
                          next(TeskNode_concat_contexts(env, inst, y))));
  EXPECT_EQ(print(in_inst), "inst.x + next(inst.y)");
  // The exempt set holds x, so x is left as it is while y still moves into inst.
  Set_t exempt = Set_MakeSingleton(x);
  EXPECT_EQ(print(TeskNode_contextualize_expr(env, e, inst, exempt)), "x + next(inst.y)");
  Set_ReleaseSet(exempt);
  EXPECT_EQ(TeskNode_contextualize_expr(env, e, nullptr, nullptr), e);
  // The context belongs to the array's name and not to the indexed expression: the result is
  // inst.a[1], and the constant index is untouched.
  EXPECT_EQ(print(TeskNode_contextualize_expr(env, elem(a, 1), inst, nullptr)), "inst.a[1]");

  Set_t set = Set_MakeSingleton(x);
  Set_t moved = TeskUtils_contextualize_set(env, set, inst);
  EXPECT_EQ(members(moved), std::vector<node_ptr>{TeskNode_concat_contexts(env, inst, x)});
  // Without a context there is nothing to move, and the very same set comes back rather than an
  // equal one.
  EXPECT_EQ(TeskUtils_contextualize_set(env, set, nullptr), set);
  Set_ReleaseSet(moved);
  Set_ReleaseSet(set);
}

TEST_F(TeskNodeTest, SubstitutionFollowsIdentityAndKeepsNamesWhole) {
  node_ptr a = atom("a");
  node_ptr b = atom("b");
  // Here e is a.b + next(b): b occurs once as the name part of a dotted name and once free, and a
  // occurs just as a context.
  node_ptr e = plus(dot(a, b), next(b));
  // Nothing to replace: the very node comes back.
  EXPECT_EQ(TeskNode_substitute(nm(), e, atom("zz"), num(1)), e);
  // The name part of a dotted name is not a free occurrence.
  EXPECT_EQ(TeskNode_substitute(nm(), e, b, num(1)), plus(dot(a, b), next(num(1))));
  // The context part is open to substitution, unlike the name part: with c for a, a.b becomes c.b.
  EXPECT_EQ(TeskNode_substitute(nm(), e, a, atom("c")), plus(dot(atom("c"), b), next(b)));
  // A null expression is accepted and gives null.
  EXPECT_EQ(TeskNode_substitute(nm(), nullptr, a, b), nullptr);

  // merge_cons puts the tail behind the last cell.
  node_ptr list = node(CONS, a, node(CONS, b, nullptr));
  node_ptr tail = node(CONS, atom("c"), nullptr);
  EXPECT_EQ(TeskNode_merge_cons(nm(), list, tail), node(CONS, a, node(CONS, b, tail)));
  // An empty first list gives the second one itself.
  EXPECT_EQ(TeskNode_merge_cons(nm(), nullptr, tail), tail);

  // An unshared tree becomes the shared one.
  node_ptr unshared = fresh(PLUS, name_at("a", 3), fresh(NUMBER, NODE_FROM_INT(1), nullptr));
  EXPECT_EQ(TeskNode_find_atom_rec(nm(), unshared), plus(a, num(1)));
}

// Substitutions in order, in one walk or not, against applying them one
// after the other. The names include a context that is itself substituted
// (a, with a.p and a.b.p around) and chains where a source names a later
// target.
TEST_F(TeskNodeTest, SubstitutionsInOrderEqualOneAfterTheOther) {
  node_ptr a = atom("a");
  node_ptr b = atom("b");
  const std::vector<node_ptr> names = {a,
                                       b,
                                       atom("c"),
                                       dot(a, atom("p")),
                                       dot(b, atom("p")),
                                       dot(dot(a, b), atom("p")),
                                       dot(nullptr, atom("q")),
                                       num(1)};
  // The seed is fixed, so the sequence repeats on every run and the round number in a failure
  // leads back to the same expression.
  std::mt19937 random(7);
  auto pick = [&](const std::vector<node_ptr>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  // Builds a random expression of bounded depth. At depth 0 the range of shapes shrinks to 0,
  // which is a plain name or the number 1, so the recursion ends.
  std::function<node_ptr(int)> expr = [&](int depth) -> node_ptr {
    const int shape = std::uniform_int_distribution<int>(0, depth > 0 ? 4 : 0)(random);
    switch (shape) {
      case 0:
        return pick(names);
      case 1:
        return next(expr(depth - 1));
      case 2:
        // The left side of this node is an integer stored in the pointer and not a node, so a walk
        // that followed it would read an invalid address.
        return node(TESK_DIRECTED_PORT, NODE_FROM_INT(1), expr(depth - 1));
      case 3:
        return conj(expr(depth - 1), expr(depth - 1));
      default:
        return plus(expr(depth - 1), expr(depth - 1));
    }
  };
  int changed = 0;
  for (int round = 0; round < 3000; ++round) {
    // Zero pairs is a case too: the expression must then come back unchanged.
    const size_t count = std::uniform_int_distribution<size_t>(0, 5)(random);
    std::vector<node_ptr> olds, repls;
    for (size_t i = 0; i < count; ++i) {
      olds.push_back(pick(names));
      // The replacements are drawn from the same names as the targets, so a later pair can hit
      // what an earlier one put in. With a to next(b) and then b to 1, the expression a must end
      // as next(1); replacing both at the same time would leave next(b).
      repls.push_back(expr(1));
    }
    // The reference: each pair is a full walk of its own over the result of the pair before.
    auto one_after_the_other = [&](node_ptr e) {
      for (size_t i = 0; i < count; ++i) e = TeskNode_substitute(nm(), e, olds[i], repls[i]);
      return e;
    };
    node_ptr e = expr(4);
    node_ptr expected = one_after_the_other(e);
    ASSERT_EQ(TeskNode_substitute_in_order(nm(), e, olds.data(), repls.data(), count), expected)
        << "round " << round;
    // Counts the rounds in which something was really replaced, for the floor checked after the
    // loop.
    if (expected != e) ++changed;
    // A prepared substitution gives the same on every expression it is
    // applied to, and knows the pairs it was made from.
    TeskNodeSubstitution* plan =
        TeskNode_substitution_create(nm(), olds.data(), repls.data(), count);
    // The first expression is applied again after a different one, so anything the plan remembers
    // between applications must not change a later result.
    for (node_ptr other : {e, expr(4), e}) {
      EXPECT_EQ(TeskNode_substitution_apply(plan, other), one_after_the_other(other))
          << "round " << round;
    }
    EXPECT_TRUE(TeskNode_substitution_has_pairs(plan, olds.data(), repls.data(), count));
    if (count > 0) {
      // The same arrays with one pair fewer are not the plan's pairs; a comparison that stopped at
      // the shorter length would accept them.
      EXPECT_FALSE(TeskNode_substitution_has_pairs(plan, olds.data(), repls.data(), count - 1));
      std::vector<node_ptr> moved(repls);
      // Wrapping the first replacement in next always gives a different node, so one changed pair
      // is enough for a mismatch.
      moved[0] = next(moved[0]);
      EXPECT_FALSE(TeskNode_substitution_has_pairs(plan, olds.data(), moved.data(), count));
    }
    TeskNode_substitution_destroy(plan);
  }
  // Without this floor of 1000 out of 3000 rounds, a generator whose targets rarely occur would
  // let the comparison pass while testing almost nothing.
  EXPECT_GT(changed, 1000);
}

TEST_F(TeskNodeTest, SearchesFindKindsSymbolsAndVariables) {
  node_ptr a = atom("a");
  node_ptr b = atom("b");
  node_ptr c = atom("c");
  node_ptr i = atom("i");
  // The expression searched by the first half of the test is a.b + next(c[1]).
  node_ptr e = plus(dot(a, b), next(elem(c, 1)));
  EXPECT_TRUE(TeskNode_contains_node_type(e, NEXT));
  EXPECT_TRUE(TeskNode_contains_node_type(e, ATOM));
  EXPECT_FALSE(TeskNode_contains_node_type(e, AND));
  const int kinds[] = {AND, ARRAY};
  // One of the kinds is enough: there is no AND in the expression, but there is an ARRAY.
  EXPECT_TRUE(TeskNode_contains_node_types(e, 2, kinds));
  Set_t arrays = TeskNode_get_nodes_by_types(e, 2, kinds);
  EXPECT_EQ(members(arrays), std::vector<node_ptr>{elem(c, 1)});
  Set_ReleaseSet(arrays);
  EXPECT_TRUE(TeskNode_expr_contains_next_op(e));
  EXPECT_FALSE(TeskNode_expr_contains_next_op(dot(a, b)));
  // b is found although it stands only as the name part of a.b, where a substitution would not
  // touch it.
  EXPECT_TRUE(TeskNode_is_var_in_formula(e, b));
  // The atom is a different node from the c in the expression, so the search has to compare names
  // and not just pointers.
  EXPECT_TRUE(TeskNode_is_var_in_formula(e, name_at("c", 9)));  // unshared atom
  EXPECT_FALSE(TeskNode_is_var_in_formula(e, i));
  EXPECT_TRUE(TeskNode_is_subexpr_in_formula(e, elem(c, 1)));
  // Both a and b occur, but the sum a + b does not: the subexpression must be there as a whole.
  EXPECT_FALSE(TeskNode_is_subexpr_in_formula(e, plus(a, b)));

  // Symbols whole, and the symbols inside their indexes.
  Set_t symbols = Set_MakeEmpty();
  // In a.b[i] + c the three symbols are a.b[i], i and c. The array name a.b is not counted on its
  // own, so the cardinality would show a symbol broken into parts.
  TeskNode_get_symbols_in_expr(plus(node(ARRAY, dot(a, b), i), c), &symbols);
  EXPECT_EQ(Set_GiveCardinality(symbols), 3);
  EXPECT_TRUE(Set_IsMember(symbols, node(ARRAY, dot(a, b), i)));
  EXPECT_TRUE(Set_IsMember(symbols, i));
  EXPECT_TRUE(Set_IsMember(symbols, c));
  Set_ReleaseSet(symbols);

  Set_t nested = Set_MakeEmpty();
  // In a[1][2] both the whole and the inner a[1] are arrays, hence two members.
  TeskNode_get_arrays_in_expr(elem(elem(a, 1), 2), &nested);
  EXPECT_EQ(Set_GiveCardinality(nested), 2);
  Set_ReleaseSet(nested);

  // a.b + c gives a, b and c; a name with an empty context comes whole.
  Set_t vars = Set_MakeEmpty();
  tesk_utils_get_vars_on_expr(env, plus(dot(a, b), c), &vars);
  EXPECT_EQ(Set_GiveCardinality(vars), 3);
  for (node_ptr v : {a, b, c}) EXPECT_TRUE(Set_IsMember(vars, v)) << print(v);
  Set_ReleaseSet(vars);
  vars = Set_MakeEmpty();
  tesk_utils_get_vars_on_expr(env, dot(nullptr, a), &vars);
  EXPECT_EQ(members(vars), std::vector<node_ptr>{dot(nullptr, a)});
  Set_ReleaseSet(vars);

  // Array names with their indexes dropped.
  EXPECT_TRUE(
      TeskNode_same_array_name(env, dot(elem(a, 1), atom("x")), dot(elem(a, 2), atom("x"))));
  // Just the indexes are dropped: a[1].x and a[2].x share the name a.x, while a.x and b.x still
  // differ by their contexts.
  EXPECT_FALSE(TeskNode_same_array_name(env, dot(a, atom("x")), dot(b, atom("x"))));
  EXPECT_TRUE(TeskNode_same_array_name(env, elem(a, 1), elem(a, 7)));
}

TEST_F(TeskNodeTest, IterativeOperatorsAndTheirIndexes) {
  node_ptr p = atom("p");
  node_ptr q = atom("q");
  // f becomes (big or over i of (big and over j of p)) and q, so p lies under two operators and q
  // beside them.
  node_ptr inner = big(TESK_BIG_AND, p, "j");
  node_ptr outer = big(TESK_BIG_OR, inner, "i");
  node_ptr f = conj(outer, q);
  EXPECT_TRUE(TeskNode_contains_iteratives_nodes(f));
  EXPECT_FALSE(TeskNode_contains_iteratives_nodes(conj(p, q)));
  Set_t its = TeskNode_get_iterative_nodes(f);
  EXPECT_EQ(Set_GiveCardinality(its), 2);
  Set_ReleaseSet(its);
  EXPECT_TRUE(TeskNode_is_iterative_formula(inner));
  // Looks at the top node alone: f contains iterative operators, but is itself a conjunction.
  EXPECT_FALSE(TeskNode_is_iterative_formula(f));
  EXPECT_EQ(TeskNode_get_iterative_formula_index_var(nm(), outer), atom("i"));
  EXPECT_STREQ(TeskNode_get_iterative_node_type_name(outer), "big or");
  EXPECT_STREQ(TeskNode_get_iterative_node_type_name(inner), "big and");
  EXPECT_STREQ(
      TeskNode_get_iterative_node_type_name(node(TESK_COUNT_ITERATOR, p, range("k", 0, 1))),
      "count iterator");
  // A node that is no iterative operator ends the process with code 4, so the call is run in a
  // child process by the death test.
  EXPECT_EXIT(TeskNode_get_iterative_node_type_name(f), ::testing::ExitedWithCode(4),
              "reached invalid code");

  // Collects the indexes of all the operators, i and j, wherever they stand; the calls below
  // restrict this to the operators above a given subexpression.
  Set_t all = TeskNode_get_it_index_vars_from_formula(nm(), f);
  EXPECT_EQ(Set_GiveCardinality(all), 2);
  Set_ReleaseSet(all);
  // p lies under both operators; q under none.
  Set_t path = TeskNode_get_it_index_vars_of_sub_expr(nm(), f, p);
  EXPECT_EQ(Set_GiveCardinality(path), 2);
  EXPECT_TRUE(Set_IsMember(path, atom("i")));
  EXPECT_TRUE(Set_IsMember(path, atom("j")));
  Set_ReleaseSet(path);
  Set_t none = TeskNode_get_it_index_vars_of_sub_expr(nm(), f, q);
  EXPECT_TRUE(Set_IsEmpty(none));
  Set_ReleaseSet(none);
  // An index inside a name is found through the name.
  Set_t through =
      TeskNode_get_it_index_vars_of_sub_expr(nm(), big(TESK_BIG_OR, elem(p, 0), "i"), num(0));
  EXPECT_EQ(members(through), std::vector<node_ptr>{atom("i")});
  Set_ReleaseSet(through);
}

TEST_F(TeskNodeTest, ConjunctsAndIterationBoundExpansion) {
  node_ptr a = atom("a"), b = atom("b"), c = atom("c"), d = atom("d");
  // The conjunction is a balanced tree, (a and b) and (c and d), so the test covers nesting on
  // both sides, and the list must keep the written order.
  Olist_ptr conjuncts = TeskNode_split_formula_conjucts(env, conj(conj(a, b), conj(c, d)));
  EXPECT_EQ(elements(conjuncts), (std::vector<node_ptr>{a, b, c, d}));
  Olist_destroy(conjuncts);

  // 0 <= i < 2 then 0 <= j <= 1: four instances of p[i][j].
  node_ptr i = atom("i");
  node_ptr j = atom("j");
  node_ptr e = node(ARRAY, node(ARRAY, atom("p"), i), j);
  Olist_ptr ranges = Olist_create();
  Olist_append(ranges, range("i", 0, 2));
  Olist_append(ranges, range("j", 0, 1, true));
  Olist_ptr out = Olist_create();
  // Each range multiplies the instances: two values of i times two of j. The expected list also
  // fixes their order, in which i runs downwards, 1 before 0, while j runs upwards.
  TeskUtils_expand_iteration_bounds_expression(env, e, ranges, out);
  std::vector<std::string> printed;
  for (node_ptr n : elements(out)) printed.push_back(print(n));
  EXPECT_EQ(printed, (std::vector<std::string>{"p[1][0]", "p[1][1]", "p[0][0]", "p[0][1]"}));
  Olist_destroy(out);

  // A formula without the index is its own instance; a strict lower bound
  // starts one higher; an empty range gives nothing.
  Olist_clean(ranges);
  // The pair 0 < i and i <= 2 leaves the values 1 and 2.
  Olist_append(ranges, node(CONS, node(LT, num(0), i), node(LE, i, num(2))));
  out = Olist_create();
  TeskUtils_expand_iteration_bounds_expression(env, a, ranges, out);
  // One instance and not two, since a does not depend on i and both values would give the same
  // formula.
  EXPECT_EQ(elements(out), std::vector<node_ptr>{a});
  TeskUtils_expand_iteration_bounds_expression(env, plus(i, a), ranges, out);
  // The list is not emptied between the calls, so the sizes add up: the one a from before and the
  // two instances 1 + a and 2 + a.
  EXPECT_EQ(Olist_get_size(out), 3);
  Olist_clean(ranges);
  // 3 <= i < 3 holds for no value, so the size stays at 3.
  Olist_append(ranges, range("i", 3, 3));
  TeskUtils_expand_iteration_bounds_expression(env, plus(i, a), ranges, out);
  EXPECT_EQ(Olist_get_size(out), 3);
  // A bound that is still a name leaves the expression unexpanded.
  Olist_clean(ranges);
  // The upper bound N has no number, so i + a itself is appended as the fourth element, with its
  // index still in it.
  Olist_append(ranges, node(CONS, node(LE, num(0), i), node(LT, i, atom("N"))));
  TeskUtils_expand_iteration_bounds_expression(env, plus(i, a), ranges, out);
  EXPECT_EQ(Olist_get_size(out), 4);
  EXPECT_EQ(static_cast<node_ptr>(Oiter_element(Olist_last(out))), plus(i, a));
  Olist_destroy(out);
  Olist_destroy(ranges);

  Olist_ptr list = Olist_create();
  Olist_append(list, dot(nullptr, a));
  Olist_append(list, b);
  // The function is applied to each element before it enters the set: the name with the empty
  // context loses it and becomes a, and b passes through as it is.
  Set_t set = TeskUtils_olist_to_set_and_modify(
      list, [](node_ptr n) { return node_get_type(n) == DOT ? cdr(n) : n; });
  EXPECT_EQ(members(set), (std::vector<node_ptr>{a, b}));
  Set_ReleaseSet(set);
  Olist_destroy(list);
}

TEST_F(TeskNodeTest, TypesPrintInKyvSyntax) {
  struct Case {
    node_ptr type;
    const char* text;
  };
  // The texts are compared exactly, including the blank in front of array. An array of size 3
  // prints with its last index, so 0 .. 2.
  const Case cases[] = {
      {boolean(), "boolean"},
      {integer(), "integer"},
      {node(REAL, nullptr, nullptr), "real"},
      {event(), "event"},
      {node(UNSIGNED_WORD, num(8), nullptr), "unsigned word[8]"},
      {node(SIGNED_WORD, num(4), nullptr), "signed word[4]"},
      {array_of(3, boolean()), " array 0 .. 2 of boolean"},
  };
  for (const Case& c : cases) {
    // The printer writes to a FILE, so each type goes through a temporary one, which is flushed
    // and rewound before it is read back.
    FILE* out = tmpfile();
    TeskNode_print_type(node_env_wff_printer(env), out, c.type);
    fflush(out);
    rewind(out);
    std::string text;
    // The character is kept in an int because EOF lies outside the values of a character; narrowed
    // to char, it could be mistaken for one or missed.
    for (int ch; (ch = fgetc(out)) != EOF;) text += static_cast<char>(ch);
    fclose(out);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(TeskNodeTest, ExpressionsEvaluateUnderGivenValues) {
  TeskComponent_ptr c = component("C");
  node_ptr decl = parameter("n", integer());
  // The parameter is declared as a symbol and as part of the interface, so that the component's
  // symbol table can resolve n during the evaluation.
  TeskComponent_declare_symbol(c, decl);
  TeskComponent_declare_interface_var(c, decl);
  // The values are looked up by node, so the key must be the dotted name with the empty context,
  // the same node the expressions contain; a bare atom n would be another key.
  node_ptr n = dot(nullptr, atom("n"));
  std::unordered_map<node_ptr, node_ptr> values{{n, num(2)}};
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  // With 2 for n, n < 3 gives the true node and n + 1 below gives the number node 3, both fully
  // reduced.
  EXPECT_EQ(TeskNode_evaluate_expression(env, st, node(LT, n, num(3)), &values),
            ExprMgr_true(wff_env_expr_mgr(env)));
  EXPECT_EQ(TeskNode_evaluate_expression(env, st, plus(n, num(1)), &values), num(3));
  TeskComponent_destroy(c);
}

// Substituted values meet the 32-bit folding of the plain engines: an
// operation they reach must come out as exact arithmetic does, while one
// among written constants folds as before, since both checks fold it alike.
TEST_F(TeskNodeTest, SubstitutedValuesRefuseWrappedArithmetic) {
  // The names carry an empty context, and n is the one that gets a value; x stays a name, so
  // operations on it have no constant result unless they simplify to one.
  node_ptr n = dot(nullptr, atom("n"));
  node_ptr x = dot(nullptr, atom("x"));
  auto times = [&](node_ptr a, node_ptr b) { return node(TIMES, a, b); };
  auto minus = [&](node_ptr a, node_ptr b) { return node(MINUS, a, b); };
  auto eq = [&](node_ptr a, node_ptr b) { return node(EQUAL, a, b); };
  // The original over n and the port x; n's value; the refusal, or none.
  struct Case {
    node_ptr original;
    int value;
    const char* error;
  };
  // Chosen so that small factors cross the limit: twice this is 2^31, one more than the largest
  // 32-bit integer, 2147483647.
  const int big = 1073741824;  // 2^30
  // In the first case n * 2^30 * 4 = 0 with n = 2 is false in exact arithmetic, 2^33, but true
  // with wrapping, since 2^31 wraps to -2^31 and four times that to 0. The refusal names the first
  // operation that left the range, 2 * 2^30. The limit itself is tested from both sides:
  // 2147483646 + 1 still fits and is accepted, 2147483647 + 1 is refused.
  const Case cases[] = {
      {eq(times(times(n, num(big)), num(4)), num(0)), 2,
       "Error at line 7: integer overflow in expression '2 * 1073741824'.\n"},
      // 2^31 * 4 wraps to 0 in both checks: n + 0.
      {eq(plus(n, times(times(num(2), num(big)), num(4))), n), 2, nullptr},
      // The written product wraps to -2^31; 2^30 + 2^31 is past the integers.
      {minus(times(n, num(big)), times(num(big), num(2))), 1,
       "Error at line 7: integer overflow in expression '1 * 1073741824 - 1073741824 * 2'.\n"},
      {plus(x, times(n, num(2))), big,
       "Error at line 7: integer overflow in expression '1073741824 * 2'.\n"},
      {node(LT, plus(n, num(1)), x), 2147483646, nullptr},
      {node(LT, plus(n, num(1)), x), 2147483647,
       "Error at line 7: integer overflow in expression '2147483647 + 1'.\n"},
      {node(UMINUS, n, nullptr), -2147483647 - 1,
       "Error at line 7: integer overflow in expression '-(-2147483647 - 1)'.\n"},
      {node(DIVIDE, n, minus(n, num(2))), 2,
       "Error at line 7: division by zero in expression '2 / (2 - 2)'.\n"},
      {eq(node(MOD, n, minus(n, num(2))), x), 2,
       "Error at line 7: division by zero in expression '2 mod (2 - 2)'.\n"},
      // A divisor the value makes zero, whatever it divides.
      {eq(node(DIVIDE, x, minus(n, num(2))), x), 2,
       "Error at line 7: division by zero in expression 'x / (2 - 2)'.\n"},
      {eq(node(MOD, plus(x, n), minus(n, num(2))), x), 2,
       "Error at line 7: division by zero in expression '(x + 2) mod (2 - 2)'.\n"},
      {eq(node(DIVIDE, x, minus(n, num(2))), x), 3, nullptr},
      // x * 0 and 0 / x are 0 to the simplification: the sum above folds.
      {eq(times(plus(times(x, num(0)), n), num(4)), x), big,
       "Error at line 7: integer overflow in expression '(x * 0 + 1073741824) * 4'.\n"},
      {eq(times(plus(node(DIVIDE, num(0), x), n), num(4)), x), big,
       "Error at line 7: integer overflow in expression '(0 / x + 1073741824) * 4'.\n"},
      {eq(times(plus(minus(x, x), n), num(4)), x), big, nullptr},
      // Nothing substituted: the written constants are the plain folding's.
      {eq(plus(num(2147483647), num(1)), node(DIVIDE, num(7), num(0))), 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error != nullptr ? c.error : "accepted");
    // Substitutes the value first and hands both forms over, because the original shows which
    // operations the value reached and which were among written constants. The 7 is the line
    // number that the expected messages begin with.
    node_ptr substituted = TeskNode_substitute(nm(), c.original, n, num(c.value));
    // Everything written earlier is cut off, so each case sees just its own message, and an
    // accepted case must add nothing at all.
    const long before = static_cast<long>(errors().size());
    const bool accepted =
        ok([&] { TeskNode_refuse_wrapped_substitution(env, c.original, substituted, 7); });
    EXPECT_EQ(accepted, c.error == nullptr);
    EXPECT_EQ(errors().substr(before), c.error != nullptr ? c.error : "");
  }
}

}  // namespace

// The time-flow operators a connection, a constraint or a property can hold
// through defines, at any depth of definition: the first one is found with
// a table, none without; a name that is no define, or none at all, stops
// the search.
TEST_F(TeskNodeTest, TimeFlowOperatorsAreFoundThroughDefines) {
  // The define bodies are normalised, hybrid operators too.
  MasterNodeWalker_register_walker(MASTER_NODE_WALKER(KorvuEnv_get_value(env, ENV_NORMALIZER)),
                                   NODE_WALKER(NormalizerHreltl_create(env, "HRELTL Normalizer")));
  // The component offers one event e for the clocks and one continuous port x for the derivative.
  TeskComponent_ptr c = component("C");
  for (node_ptr decl : {port(TESK_DIRECTION_INPUT, "e", event()),
                        port(TESK_DIRECTION_INPUT, "x", node(CONTINUOUS, nullptr, nullptr))}) {
    TeskComponent_declare_symbol(c, decl);
    TeskComponent_declare_interface_var(c, decl);
  }
  node_ptr e = atom("e");
  // These shared nodes serve both in the defines and as the expected results, so the test can
  // demand the very operator found and not merely one of its kind.
  node_ptr until = node(TESK_TIME_UNTIL, e, nullptr);
  node_ptr since = node(TESK_TIME_SINCE, e, nullptr);
  node_ptr der = node(TESK_DER, atom("x"), nullptr);
  TeskComponent_declare_interface_define(c, define("near", node(LE, until, num(2))));
  // nearer reaches the clock in two steps, through near, while plain leads to no operator at all.
  TeskComponent_declare_interface_define(c, define("nearer", conj(atom("e"), atom("near"))));
  TeskComponent_declare_interface_define(c, define("plain", atom("e")));
  // These two belong to the refinement and not to the interface, so the search must look at both
  // kinds of define.
  TeskComponent_declare_refinement_define(c, define("after", node(GT, since, num(1))));
  TeskComponent_declare_refinement_define(c, define("falls", node(LE, der, num(0))));
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  // Sixty-four levels that each name the level below twice: followed per
  // path, the search would not end.
  node_ptr shared = atom("plain");
  // Each level is one new node whose two sides are the same pointer: 64 nodes, but 2^64 paths down
  // to plain.
  for (int i = 0; i < 64; ++i) shared = conj(shared, shared);
  // One node met under a context where near names nothing, then where it
  // names the define.
  node_ptr near_later = node(G, atom("near"), nullptr);
  // The same node is used on both sides of a conjunction below, first under the context other. A
  // search that marked it as visited without regard to the context would skip it the second time
  // and miss the clock.
  struct Case {
    const char* what;
    node_ptr expr;
    // The two results differ wherever a define has to be opened. For after and (time until e <= 1)
    // the table leads first into after and gives since; without it, after is just a name and the
    // written until is the first one.
    node_ptr with_table;
    node_ptr without_table;
  };
  const Case cases[] = {
      {"written clock", node(G, node(LE, until, num(2)), nullptr), until, until},
      {"written derivative", node(GE, der, num(1)), der, der},
      {"clock through a define", atom("near"), until, nullptr},
      {"define through a define", node(G, atom("nearer"), nullptr), until, nullptr},
      {"define with a context", dot(nullptr, atom("near")), until, nullptr},
      {"refinement define", node(F, atom("after"), nullptr), since, nullptr},
      {"derivative through a define", conj(atom("plain"), atom("falls")), der, nullptr},
      {"first in preorder", conj(atom("after"), node(LE, until, num(1))), since, until},
      {"define holding none", conj(atom("plain"), next(atom("plain"))), nullptr, nullptr},
      {"after a shared graph holding none", conj(shared, atom("falls")), der, nullptr},
      {"shared node under another context",
       conj(node(CONTEXT, atom("other"), near_later), near_later), until, nullptr},
      {"port", e, nullptr, nullptr},
      {"undeclared name", atom("nowhere"), nullptr, nullptr},
      {"constant", num(3), nullptr, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each expression is searched twice, with the component's table and with none; a null result
    // means that no operator was found.
    EXPECT_EQ(TeskNode_find_time_flow_operator(st, k.expr, nullptr), k.with_table);
    EXPECT_EQ(TeskNode_find_time_flow_operator(nullptr, k.expr, nullptr), k.without_table);
  }
  TeskComponent_destroy(c);
}
