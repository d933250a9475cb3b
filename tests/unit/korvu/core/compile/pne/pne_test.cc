// The predicate normaliser and the predicate extractor: lifting of
// conditionals, predicate collection, extraction, clusters and listings.

#include <functional>
#include <string>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/pne/PredicateExtractor.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"
#include "unit/small_stack.h"

// Fixture and tests for predicate normalising and extraction on a live symbol table. Tests build
// raw expressions with `find`, run them through the normaliser or, in the derived fixture, the
// extractor, and compare the result with an expected node by pointer, which relies on equal
// expressions being one shared node. The variables, the packages and the normaliser belong to the
// fixture, so setup and teardown must mirror each other. Extraction results are cumulative within
// a test, so the order of its calls affects the expected counts.
class PneTest : public SymbTestEnv {
 protected:
  // The base fixture comes first because it supplies `env` and `st`; both packages are started
  // before the normaliser is created from the symbol table.
  void SetUp() override {
    SymbTestEnv::SetUp();
    DependencyPkg_init(env);
    PnePkg_init(env);
    c = state("c", boolean());
    b = state("b", boolean());
    x = state("x", integer());
    y = state("y", integer());
    z = state("z", integer());
    w1 = state("w1", uword(1));
    norm = MasterCompilePredicateNormaliser_create(st);
  }
  // Undoes the setup in reverse: the normaliser goes while the symbol table still exists, and the
  // layer is removed while both packages are still running.
  void TearDown() override {
    MasterCompilePredicateNormaliser_destroy(norm);
    // Removing the symbols empties the memo tables through their own free
    // functions; destroying the table alone does not.
    SymbTable_remove_layer(st, layer);
    PnePkg_quit(env);
    DependencyPkg_quit(env);
    SymbTestEnv::TearDown();
  }

  // Builds the conditional as raw nodes, a CASE holding a COLON pair and the else branch, so the
  // normaliser receives it unprocessed. `e_ite` goes through the expression manager instead and is
  // used for expected values.
  node_ptr ite(node_ptr cond, node_ptr t, node_ptr e) {
    return find(CASE, find(COLON, cond, t), e);
  }
  node_ptr e_ite(node_ptr cond, node_ptr t, node_ptr e) {
    return ExprMgr_ite(exprs, cond, t, e, st);
  }
  node_ptr e_eq(node_ptr l, node_ptr r) { return ExprMgr_equal(exprs, l, r, st); }
  node_ptr e_plus(node_ptr l, node_ptr r) { return ExprMgr_plus(exprs, l, r); }
  node_ptr normalise(node_ptr e, bool expand = false) {
    return MasterCompilePredicateNormaliser_normalise_expr(norm, e, expand);
  }
  // Copies the members out in the set's iteration order. Tests that index the result depend on
  // that order matching the order in which predicates were added.
  std::vector<node_ptr> members(Set_t s) {
    std::vector<node_ptr> out;
    for (Set_Iterator_t it = Set_GetFirstIter(s); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      out.push_back(Set_GetMember(s, it));
    }
    return out;
  }
  // Expects an expression that has already been normalised. The set is local to each call and is
  // released once its members are copied, so repeated calls never see each other's predicates.
  std::vector<node_ptr> predicates_of(node_ptr normalised) {
    Set_t preds = Set_MakeEmpty();
    MasterCompilePredicateNormaliser_get_predicates_only(norm, &preds, normalised);
    std::vector<node_ptr> out = members(preds);
    Set_ReleaseSet(preds);
    return out;
  }
  node_ptr uconst2(int v) {
    return find(NUMBER_UNSIGNED_WORD, NODE_PTR(WordNumberMgr_integer_to_word_number(words, v, 2)));
  }
  // Width 1 matters: the constant must match `w1` for the expected equality `w1 = 1`.
  node_ptr word1(int v) {
    return find(NUMBER_UNSIGNED_WORD, NODE_PTR(WordNumberMgr_integer_to_word_number(words, v, 1)));
  }

  MasterCompilePredicateNormaliser_ptr norm = nullptr;
  node_ptr c, b, x, y, z, w1;
};

TEST_F(PneTest, NormaliserLiftsConditionalsToTheNearestBooleanPosition) {
  // (x + (c ? 1 : 2)) = 3  becomes  c ? x + 1 = 3 : x + 2 = 3
  node_ptr sum = find(EQUAL, find(PLUS, x, ite(c, num(1), num(2))), num(3));
  node_ptr expected = e_ite(c, e_eq(e_plus(x, num(1)), num(3)), e_eq(e_plus(x, num(2)), num(3)));
  // next(c ? x : y) = 1  becomes  next(c) ? next(x) = 1 : next(y) = 1
  node_ptr nxt = find(EQUAL, next(ite(c, x, y)), num(1));
  node_ptr expected_next =
      e_ite(ExprMgr_next(exprs, c, st), e_eq(ExprMgr_next(exprs, x, st), num(1)),
            e_eq(ExprMgr_next(exprs, y, st), num(1)));
  // A conditional below a Boolean connective stays where it is.
  node_ptr boolean = find(AND, ite(c, b, find(FALSE)), b);
  struct Case {
    node_ptr expr;
    node_ptr expected;
  } cases[] = {
      {sum, expected},
      {nxt, expected_next},
      {boolean, ExprMgr_and(exprs, e_ite(c, b, find(FALSE)), b)},
  };
  for (const Case& k : cases) EXPECT_EQ(normalise(k.expr), k.expected);

  // Only the two lifted equalities are collected. The Boolean condition `c` is not among them, and
  // the then branch comes before the else branch.
  std::vector<node_ptr> preds = predicates_of(normalise(sum));
  ASSERT_EQ(preds.size(), 2u);
  EXPECT_EQ(preds[0], e_eq(e_plus(x, num(1)), num(3)));
  EXPECT_EQ(preds[1], e_eq(e_plus(x, num(2)), num(3)));
}

TEST_F(PneTest, NormaliserRelationsBetweenBooleansAndOtherKinds) {
  // A Boolean against a one-bit word compares two Booleans through a cast;
  // the collected predicate is the word's equality with 1.
  node_ptr mixed = normalise(find(EQUAL, b, w1));
  EXPECT_EQ(node_get_type(mixed), EQUAL);
  EXPECT_EQ(car(mixed), b);
  std::vector<node_ptr> preds = predicates_of(mixed);
  ASSERT_EQ(preds.size(), 1u);
  EXPECT_EQ(preds[0], e_eq(w1, word1(1)));

  // A Boolean assigned an integer becomes set membership.
  node_ptr assign = normalise(find(EQDEF, b, find(UNION, num(0), num(1))));
  EXPECT_EQ(node_get_type(assign), SETIN);
}

TEST_F(PneTest, NormaliserMemoisesAndRestoresTheLineCounter) {
  // An arbitrary marker value: it must survive both the first normalisation and the repeated one.
  korvu_yylineno = 42;
  node_ptr e = find(LT, find(PLUS, x, ite(c, y, z)), num(7));
  node_ptr first = normalise(e);
  EXPECT_EQ(korvu_yylineno, 42);
  EXPECT_EQ(normalise(e), first);
  EXPECT_EQ(korvu_yylineno, 42);
  // A second collection into a fresh set finds the predicates again.
  EXPECT_EQ(predicates_of(first).size(), 2u);
  EXPECT_EQ(predicates_of(first).size(), 2u);
}

// The same normaliser serves both calls, so the unexpanded result remembered for `d` must not be
// returned when expansion is requested.
TEST_F(PneTest, NormaliserExpandsDefinesOnlyWhenAsked) {
  node_ptr d = define("d", find(PLUS, x, num(1)));
  EXPECT_EQ(normalise(d, false), d);
  EXPECT_EQ(normalise(d, true), e_plus(x, num(1)));
}

// Expressions nested far deeper than a small stack could recurse: a chain of
// conjunctions is already normal, double negations cancel, a conditional at
// the bottom of a long sum is lifted over the whole sum to the relation.
TEST_F(PneTest, NormaliserWalksExpressionsNestedDeeperThanTheStack) {
  constexpr int kDepth = 20000;
  struct Case {
    const char* name;
    node_ptr input;
    node_ptr expected;
  };
  std::vector<Case> cases;
  node_ptr chain = c;
  for (int i = 0; i < kDepth; ++i) chain = find(AND, chain, i % 2 == 0 ? b : c);
  cases.push_back({"conjunctions", chain, chain});
  node_ptr negations = c;
  // The count is even, so the negations cancel in pairs and leave `c`; an odd depth would leave
  // one negation.
  for (int i = 0; i < kDepth; ++i) negations = find(NOT, negations);
  cases.push_back({"negations", negations, c});
  node_ptr sum = ite(c, x, y);
  node_ptr then_sum = x;
  node_ptr else_sum = y;
  // The raw sum and both expected sums grow in step. After two rounds they are ((c ? x : y) + z) +
  // z, (x + z) + z and (y + z) + z, so no recursive walk is needed to form the expected value.
  for (int i = 0; i < kDepth; ++i) {
    sum = find(PLUS, sum, z);
    then_sum = e_plus(then_sum, z);
    else_sum = e_plus(else_sum, z);
  }
  cases.push_back({"lifted conditional", find(EQUAL, sum, num(3)),
                   e_ite(c, e_eq(then_sum, num(3)), e_eq(else_sum, num(3)))});
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    node_ptr normal = nullptr;
    // Only the normalisation runs on the small stack; inputs and expected nodes were built
    // beforehand on the ordinary one. The assertion stops the test before a result that was never
    // produced is compared.
    ASSERT_TRUE(run_on_small_stack([&] { normal = normalise(t.input); }));
    EXPECT_EQ(normal, t.expected);
  }
}

TEST_F(PneTest, NormaliserPrintsCollectedPredicates) {
  FILE* out = tmpfile();
  MasterCompilePredicateNormaliser_print_predicates_only(
      norm, out, normalise(find(EQUAL, find(PLUS, x, ite(c, num(1), num(2))), num(3))));
  rewind(out);
  std::string text;
  // `ch` is an int so that EOF stays distinct from every character value.
  for (int ch; (ch = fgetc(out)) != EOF;) text.push_back(static_cast<char>(ch));
  fclose(out);
  EXPECT_EQ(text, "x + 1 = 3\n\nx + 2 = 3\n\n");
}

TEST_F(PneTest, WalkerListsRegisterAndUnregister) {
  EXPECT_FALSE(PnePkg_unregister_predicate_normaliser_walker(env, "none"));
  PneWalkerEntry* entry = ALLOC(PneWalkerEntry, 1);
  entry->name = "extra";
  entry->create = [](KorvuEnv_ptr e, const char* name) {
    return NODE_WALKER(PredicateNormaliserCore_create(e, name));
  };
  PnePkg_register_predicate_normaliser_walker(env, entry);
  EXPECT_TRUE(PnePkg_unregister_predicate_normaliser_walker(env, "extra"));
  FREE(entry);  // unregistering leaves the entry to its owner
  // Normaliser and extractor walkers are registered separately; "extra" was only ever added on the
  // normaliser side.
  EXPECT_FALSE(PnePkg_unregister_predicate_extractor_walker(env, "extra"));
}

// Adds an extractor without a combination limit to the base fixture. It is created after the base
// setup and destroyed before the base teardown, since it works on the same symbol table.
// Predicates from successive `compute` calls accumulate in it.
class ExtractorTest : public PneTest {
 protected:
  void SetUp() override {
    PneTest::SetUp();
    ext = MasterCompilePredicateExtractor_create(st, false);
  }
  void TearDown() override {
    MasterCompilePredicateExtractor_destroy(ext);
    PneTest::TearDown();
  }
  // The returned set may be one of the PE_ markers, which tests compare by identity rather than by
  // content.
  Set_t compute(node_ptr e) { return MasterCompilePredicateExtractor_compute_preds(ext, e); }
  std::vector<node_ptr> all_preds() {
    return members(MasterCompilePredicateExtractor_get_all_preds(ext));
  }
  // Both ends are included and the nesting is to the left: union_of(1, 3) gives (1 union 2) union
  // 3, while equal ends give a bare number.
  node_ptr union_of(int from, int to) {
    node_ptr u = num(from);
    for (int i = from + 1; i <= to; ++i) u = find(UNION, u, num(i));
    return u;
  }

  MasterCompilePredicateExtractor_ptr ext = nullptr;
};

// The rows share one extractor and must run in this order, because `recorded` is a running total.
// The first row pairs `x` with 1 and 2 and records two predicates; constant comparisons fold to
// true or false and add none, so the total stays 2 until the last row.
TEST_F(ExtractorTest, RelationsMultiplyOutTheirValues) {
  struct Case {
    node_ptr expr;
    Set_t result;
    size_t recorded;  // predicates recorded so far
  } cases[] = {
      {find(EQUAL, x, ite(c, num(1), num(2))), PE_NONCONST, 2},
      {find(EQUAL, num(1), num(2)), PE_FALSE, 2},
      {find(LT, num(1), num(2)), PE_TRUE, 2},
      // The right operand of a conjunction with a false left is not looked at.
      {find(AND, find(FALSE), find(EQUAL, x, num(9))), PE_FALSE, 2},
      {find(AND, c, find(TRUE)), PE_NONCONST, 2},
      {find(IFF, find(TRUE), find(FALSE)), PE_FALSE, 2},
      // The cast of a one-bit word records the word's equality with 1.
      {find(CAST_BOOL, w1), PE_NONCONST, 3},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(compute(k.expr), k.result);
    EXPECT_EQ(all_preds().size(), k.recorded);
  }
  std::vector<node_ptr> preds = all_preds();
  EXPECT_EQ(preds[0], e_eq(x, num(1)));
  EXPECT_EQ(preds[1], e_eq(x, num(2)));
  EXPECT_EQ(preds[2], e_eq(w1, word1(1)));
}

// Giving up spreads through a conjunction from either side, even when the other operand is an
// ordinary Boolean variable.
TEST_F(ExtractorTest, BooleanArrayReadsGiveUp) {
  node_ptr m = state("m", SymbTablePkg_wordarray_type(env, 2, boolean()));
  node_ptr read = find(WAREAD, m, uconst2(1));
  EXPECT_EQ(compute(read), PE_GIVE_UP);
  EXPECT_EQ(compute(find(AND, read, c)), PE_GIVE_UP);
  EXPECT_EQ(compute(find(AND, c, read)), PE_GIVE_UP);
}

TEST_F(ExtractorTest, HierarchySectionsAndAssignments) {
  SymbTable_set_default_layers_class_name(st, MODEL_LAYERS_CLASS);
  SymbTable_layer_add_to_class(st, "model", nullptr);
  FlatHierarchy_ptr fh = FlatHierarchy_create(st);
  FlatHierarchy_set_init(fh, find(EQUAL, x, num(0)));
  FlatHierarchy_set_trans(fh, find(LT, next(y), z));
  FlatHierarchy_insert_assign(fh, next(x), find(PLUS, x, num(1)));
  MasterCompilePredicateExtractor_compute_preds_from_hierarchy(ext, fh);
  // Predicates arrive in the order init, trans, assignments. The assignment to next(x) keeps its
  // EQDEF type instead of turning into an EQUAL.
  std::vector<node_ptr> preds = all_preds();
  ASSERT_EQ(preds.size(), 3u);
  EXPECT_EQ(preds[0], e_eq(x, num(0)));
  EXPECT_EQ(node_get_type(preds[1]), LT);
  EXPECT_EQ(node_get_type(preds[2]), EQDEF);
  FlatHierarchy_destroy(fh);
}

TEST_F(ExtractorTest, ClustersJoinVariablesSharingPredicates) {
  compute(find(LT, x, y));
  compute(find(LT, y, z));
  compute(find(EQUAL, c, b));  // Booleans compared: no predicate
  // x < y and y < z share `y`, so all three variables land in one cluster although `x` and `z`
  // never meet in a predicate. `c` occurs in none, so its lookup yields null.
  Set_t clusters = MasterCompilePredicateExtractor_get_all_clusters(ext);
  ASSERT_EQ(Set_GiveCardinality(clusters), 1);
  Set_t cluster = MasterCompilePredicateExtractor_get_var_cluster(ext, x);
  EXPECT_EQ(cluster, MasterCompilePredicateExtractor_get_var_cluster(ext, z));
  EXPECT_EQ(Set_GiveCardinality(cluster), 3);
  EXPECT_EQ(
      Set_GiveCardinality(MasterCompilePredicateExtractor_get_preds_of_a_cluster(ext, cluster)), 2);
  EXPECT_EQ(MasterCompilePredicateExtractor_get_var_cluster(ext, c), nullptr);
  // Asking again returns the very same set, not a new one.
  EXPECT_EQ(MasterCompilePredicateExtractor_get_all_clusters(ext), clusters);

  FILE* out = tmpfile();
  // Both listings go to one file, so the expected text holds the clustered form followed by the
  // plain one.
  MasterCompilePredicateExtractor_print(ext, out, true, true);
  MasterCompilePredicateExtractor_print(ext, out, true, false);
  rewind(out);
  std::string text;
  for (int ch; (ch = fgetc(out)) != EOF;) text.push_back(static_cast<char>(ch));
  fclose(out);
  EXPECT_EQ(text,
            "\n--------------------------------------------------\n---- Cluster 0 \n \t [\n"
            " \t   x : integer\n \t   y : integer\n \t   z : integer\n \t ]\n"
            " \t Predicates for Cluster 0\n \t (\n \t   x < y\n \t   y < z\n \t )\n\n"
            "\nPredicates are :\n-------------------------------\n"
            "\n   x < y\n   y < z\n------------------------------------\n");
}

TEST_F(ExtractorTest, LimitedExtractorGivesUpOnHugeCombinations) {
  // Each side has 1000 values, giving 1000 * 1000 pairs. The ranges 1..1000 and 2001..3000 do not
  // overlap, so no pair can be equal. The limited extractor answers non-constant and records
  // nothing.
  node_ptr big = find(EQUAL, union_of(1, 1000), union_of(2001, 3000));
  MasterCompilePredicateExtractor_ptr limited = MasterCompilePredicateExtractor_create(st, true);
  EXPECT_EQ(MasterCompilePredicateExtractor_compute_preds(limited, big), PE_NONCONST);
  EXPECT_TRUE(Set_IsEmpty(MasterCompilePredicateExtractor_get_all_preds(limited)));
  MasterCompilePredicateExtractor_destroy(limited);
  // Without the limit the million comparisons are built and all fold to
  // FALSE.
  EXPECT_EQ(compute(big), PE_FALSE);
}

// Collecting or extracting the predicates of an expression nested deeper
// than the stack can walk is refused as an ordinary error, each time.
TEST_F(ExtractorTest, PredicatesOfTooDeepAnExpressionAreRefused) {
  node_ptr chain = find(LT, x, num(0));
  // The remainder keeps the distinct predicates to seven, x < 0 to x < 6, so the depth of the
  // chain is what is being exercised, not the number of predicates.
  for (int i = 1; i < 100000; ++i) chain = find(AND, chain, find(LT, x, num(i % 7)));
  // Normalising it also leaves the type of every part known.
  ASSERT_EQ(normalise(chain), chain);
  const std::function<void()> walks[] = {[&] { predicates_of(chain); }, [&] { compute(chain); }};
  size_t reports = 0;
  for (const auto& walk : walks) {
    EXPECT_FALSE(ErrorMgr_protect(errmgr, walk));
    const std::string text = errors();
    size_t found = 0;
    for (size_t at = text.find("expression nested too deeply"); at != std::string::npos;
         at = text.find("expression nested too deeply", at + 1)) {
      ++found;
    }
    // The error text accumulates over both walks, so the expected count is 1 after the first and 2
    // after the second: exactly one report per refusal.
    EXPECT_EQ(found, ++reports) << text.substr(0, 400);
  }
}

// With both print flags off the call raises an error instead of writing an empty listing. The
// double space in the searched text is part of the message and must match.
TEST_F(ExtractorTest, PrintNeedsSomethingToPrint) {
  EXPECT_FALSE(ErrorMgr_protect(
      errmgr, [&] { MasterCompilePredicateExtractor_print(ext, stdout, false, false); }));
  EXPECT_NE(errors().find("needs at least one  of printPredicates"), std::string::npos);
}
