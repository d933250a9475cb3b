// The problem database, properties and the property lists.

#include <cstdio>
#include <string>

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/Problem_private.h"
#include "korvu/core/prob/probPkg.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/Vector.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"

// Fixture for the problem and property tests. The database and its property accessor both come
// from the environment and look at the same store: a problem added through db is seen through dba,
// and a property added through dba counts in ProblemDb_get_size(db). Neither pointer is owned
// here, so TearDown destroys neither.
class ProbTest : public SymbTestEnv {
 protected:
  void SetUp() override {
    SymbTestEnv::SetUp();
    // The base set-up has to come first because it provides env. The two lookups below read what
    // ProbPkg_init has put there, so they can't move above it.
    ProbPkg_init(env);
    DependencyPkg_init(env);
    db = prob_env_problem_db(env);
    dba = prob_env_prop_db(env);
    x = state("x", integer());
  }
  void TearDown() override {
    // Packages are shut down in the reverse order of set-up, while env still exists; the base goes
    // last.
    DependencyPkg_quit(env);
    ProbPkg_quit(env);
    SymbTestEnv::TearDown();
  }

  // A property of the main module.
  Prop_ptr prop(int kind, node_ptr body, Prop_Type type) {
    // Kind 0 stands for "no operator": the body is used as it is. Otherwise the body becomes the
    // single operand, so prop(AG, x = 1, ...) yields AG (x = 1). A binary operator can't be built
    // here, except by passing it ready-made as the body.
    node_ptr f = kind == 0 ? body : find(kind, body);
    // The null context is the main module, which Prop_get_context_text prints as "Main". The tests
    // destroy the result themselves unless they hand it to the database.
    return Prop_create_partial(env, find(CONTEXT, nullptr, f), type);
  }

  // Runs f on a stream over a temporary file and returns what was written, so that the expected
  // output can be compared as one string, including trailing blanks.
  template <typename F>
  std::string capture(F&& f) {
    FILE* file = tmpfile();
    OStream_ptr s = OStream_create(file);
    f(s);
    // Text still waiting in the stream has to reach the file before it is read back, or the end of
    // the output could be lost.
    OStream_flush(s);
    std::string text;
    rewind(file);
    // An int, not a char: EOF must stay distinct from a byte of value 255.
    int c;
    while ((c = fgetc(file)) != EOF) text.push_back(static_cast<char>(c));
    // The stream goes while its file is still open, and the file is then closed here.
    OStream_destroy_safe(s);
    fclose(file);
    return text;
  }

  std::string print_prop(Prop_ptr p, PropDb_PrintFmt fmt) {
    return capture([&](OStream_ptr s) { Prop_print(p, s, fmt); });
  }

  ProblemDb_ptr db = nullptr;
  PropDbAccessor_ptr dba = nullptr;
  node_ptr x = nullptr;
};

TEST_F(ProbTest, AFreshDatabaseHasTheTwoNamedTagSetsAndHandsOutBitOneFirst) {
  ProblemDb_ptr fresh = ProblemDb_create(env);
  EXPECT_EQ(ProblemDb_get_size(fresh), 0);
  EXPECT_STREQ(ProblemDb_tags_to_name(fresh, 0), "no-tag");
  EXPECT_STREQ(ProblemDb_tags_to_name(fresh, PROBLEM_DB_ALL_TAGS), "all-tags");
  // Asking for a name that isn't bound yet allots the next free bit, here 1. The following new tag
  // is therefore 2, because tags are bit masks and not a running count.
  EXPECT_EQ(ProblemDb_get_tags(fresh, "_tags_properties"), 1u);
  EXPECT_EQ(ProblemDb_new_tag(fresh), 2u);
  ProblemDb_destroy(fresh);
  // The environment's accessor took bit 1 for the properties.
  EXPECT_EQ(ProblemDbAccessor_get_tags_mask(PROBLEM_DB_ACCESSOR(dba)), 1u);
}

// Removal leaves a hole instead of shifting the rest. With a, b, c at 0, 1, 2, removing b keeps
// the size at 3 and c at index 2, so indices held elsewhere stay correct.
TEST_F(ProbTest, RemovingKeepsIndicesAndHidesTheEmptySlot) {
  Problem_ptr a = Problem_create(env), b = Problem_create(env), c = Problem_create(env);
  ProblemDb_add_problem(db, a);
  ProblemDb_add_problem(db, b);
  ProblemDb_add_problem(db, c);
  EXPECT_EQ(ProblemDb_remove_problem(db, b), 1);
  EXPECT_EQ(ProblemDb_get_size(db), 3);
  EXPECT_EQ(ProblemDb_find_problem(db, c), 2);
  // The database itself still accepts index 1 and answers null, while the accessor refuses it.
  // Code that walks the database directly has to check for null.
  EXPECT_TRUE(ProblemDb_is_index_valid(db, 1));
  EXPECT_EQ(ProblemDb_get_problem_at(db, 1), nullptr);
  EXPECT_FALSE(ProblemDbAccessor_is_index_valid(PROBLEM_DB_ACCESSOR(dba), 1));
  // Destroying a held problem leaves it intact.
  Problem_destroy(a);
  EXPECT_EQ(problem_owners(a), 1);
  EXPECT_EQ(ProblemDb_get_problem_at(db, 0), a);
}

// Seeing and taking follow different rules. A problem without tags passes the filter of a view
// with any mask tried here, but selecting or removing by tag reaches it only with the all-tags
// mask.
TEST_F(ProbTest, UntaggedProblemsAreSeenEverywhereButTakenOnlyUnderAllBits) {
  Problem_ptr untagged = Problem_create(env), tagged = Problem_create(env);
  ProblemDb_add_problem(db, untagged);
  ProblemDb_add_problem(db, tagged);
  ProblemDb_set_problem_tags(db, tagged, 4);
  // The view has mask 2. Index 0 has no tags and is visible; index 1 has tag 4, and 4 & 2 is 0, so
  // it is hidden and the count is 1.
  ProblemDbAccessor_ptr view = ProblemDbAccessor_create(db, 2);
  EXPECT_TRUE(ProblemDbAccessor_is_index_valid(view, 0));
  EXPECT_FALSE(ProblemDbAccessor_is_index_valid(view, 1));
  EXPECT_EQ(ProblemDbAccessor_count_problems(view), 1);

  // Both indices are in the range, yet the untagged problem is skipped without an error because
  // tag 4 was asked for.
  Vector_ptr v = ProblemDb_get_problems_at_indices(db, "0-1", 4);
  ASSERT_EQ(v->size, 1u);
  EXPECT_EQ(v->data[0], tagged);
  Vector_destroy(v);

  // Mask 2 matches nothing, mask 4 takes the tagged problem, and the full mask then takes the one
  // without tags. The order matters: the full mask first would leave nothing for the others.
  EXPECT_EQ(ProblemDb_remove_problems(db, 2), 0);
  EXPECT_EQ(ProblemDb_remove_problems(db, 4), 1);
  EXPECT_EQ(ProblemDb_remove_problems(db, PROBLEM_DB_ALL_TAGS), 1);
  ProblemDbAccessor_destroy(view);
}

TEST_F(ProbTest, IndexListsTakeItemsInOrderAndRefuseBadRanges) {
  for (int i = 0; i < 6; ++i) ProblemDb_add_problem(db, Problem_create(env));
  // Commas and colons both separate items, and a range includes both ends, so the text gives 0, 2,
  // 3, 5 in that order.
  Vector_ptr v = ProblemDb_get_problems_at_indices(db, "0,2-3:5", PROBLEM_DB_ALL_TAGS);
  ASSERT_EQ(v->size, 4u);
  EXPECT_EQ(v->data[0], ProblemDb_get_problem_at(db, 0));
  EXPECT_EQ(v->data[1], ProblemDb_get_problem_at(db, 2));
  EXPECT_EQ(v->data[2], ProblemDb_get_problem_at(db, 3));
  EXPECT_EQ(v->data[3], ProblemDb_get_problem_at(db, 5));
  Vector_destroy(v);

  // With six problems the valid indices are 0 to 5. In "4-9" the items 4 and 5 pass and 6 is the
  // first to fail, which is why the message names 6 and not 9.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"3-1", "Range error: 3-1"},
      {"2,x", "Error: string \"x\" is not valid. An integer was expected.\n"},
      {"4-9", "Problem index 6 is not valid (must be in the range [0,5])"},
  };
  for (const Case& c : cases) {
    // A bad list is raised through the error manager, so the call doesn't return and
    // ErrorMgr_protect answers false. The destroy inside matters only if a vector did come back.
    bool ok = ErrorMgr_protect(errmgr, [&] {
      Vector_destroy(ProblemDb_get_problems_at_indices(db, c.text, PROBLEM_DB_ALL_TAGS));
    });
    EXPECT_FALSE(ok) << c.text;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.text << "\n" << errors();
  }
}

TEST_F(ProbTest, RebindingANameRetagsEveryProblemSharingItsEntry) {
  Problem_ptr p = Problem_create(env);
  ProblemDb_add_problem(db, p);
  ProblemDb_TagSet t = ProblemDb_get_tags(db, "mine");
  ProblemDb_set_problem_tags(db, p, t);
  // Rebinding returns the former tags. The problem itself isn't touched, yet it reports 8
  // afterwards: it refers to the shared entry instead of keeping its own copy of the bits.
  EXPECT_EQ(ProblemDb_set_tags(db, "mine", 8), t);
  EXPECT_EQ(ProblemDb_get_problem_tags(db, p), 8u);
  // A name that had no binding before reports 0 as its former tags.
  EXPECT_EQ(ProblemDb_set_tags(db, "other", 16), 0u);
}

TEST_F(ProbTest, PrintFormatsFallBackFromNameToIndexToTruncatedFormula) {
  Prop_ptr p = prop(AG, find(EQUAL, x, num(1)), Prop_Ctl);
  EXPECT_EQ(print_prop(p, PROPDB_PRINT_FMT_FORMULA), "AG x = 1 ");
  // No name and no place in the database yet, so the name format falls back to the formula, here
  // without the trailing blank of the formula format.
  EXPECT_EQ(print_prop(p, PROPDB_PRINT_FMT_NAME), "AG x = 1");
  // From here on the database holds p, so the test doesn't destroy it.
  PropDbAccessor_add(dba, p);
  EXPECT_EQ(print_prop(p, PROPDB_PRINT_FMT_NAME), "[0] ");
  Prop_set_name(p, atom("n"));
  EXPECT_EQ(print_prop(p, PROPDB_PRINT_FMT_NAME), "'n'");
}

TEST_F(ProbTest, TruncatedPrintCutsAfterFortyCharacters) {
  // "x = 1 & x = 1 & ..." grows by 8 characters per conjunct.
  node_ptr body = find(EQUAL, x, num(1000000));  // 11 characters
  std::string text;
  for (int i = 0; i < 4; ++i) body = find(AND, body, find(EQUAL, x, num(1)));  // 11 + 4 * 8 = 43
  Prop_ptr p = prop(0, body, Prop_Invar);
  text = print(body);
  // Guards the test itself: with 40 characters or fewer nothing would be cut, and the comparison
  // below would prove nothing about the limit.
  ASSERT_GT(text.size(), 40u);
  EXPECT_EQ(print_prop(p, PROPDB_PRINT_FMT_FORMULA_TRUNC), text.substr(0, 40) + " [...]");
  // Five characters are under the limit, so the text is unchanged and has no " [...]" mark.
  Prop_ptr whole = prop(0, find(EQUAL, x, num(1)), Prop_Invar);
  EXPECT_EQ(print_prop(whole, PROPDB_PRINT_FMT_FORMULA_TRUNC), "x = 1");
  Prop_destroy(p);
  Prop_destroy(whole);
}

TEST_F(ProbTest, ConversionToInvariantTakesOnlyGloballyPropositional) {
  Prop_ptr g = prop(G, find(EQUAL, x, num(1)), Prop_Ltl);
  // The conversion drops the outer G and keeps the context: G (x = 1) becomes the invariant x = 1
  // as a new property, which has to be destroyed separately.
  Prop_ptr inv = Prop_convert_to_invar(g);
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(Prop_get_type(inv), Prop_Invar);
  // Comparing pointers is enough because find returns the same node for the same kind and
  // children.
  EXPECT_EQ(Prop_get_expr(inv), find(CONTEXT, nullptr, find(EQUAL, x, num(1))));
  // Under the G there is another temporal operator, so the body can't serve as an invariant and
  // the result is null.
  Prop_ptr gf = prop(G, find(F, find(EQUAL, x, num(1))), Prop_Ltl);
  EXPECT_EQ(Prop_convert_to_invar(gf), nullptr);
  EXPECT_EQ(Prop_convert_to_invar(inv), nullptr);
  char* ctx = Prop_get_context_text(g);
  EXPECT_STREQ(ctx, "Main");
  MMfree(ctx);
  for (Prop_ptr p : {g, gf, inv}) Prop_destroy(p);
}

TEST_F(ProbTest, VerifyingADecidedPropertyDoesNothing) {
  Prop_ptr p = prop(AG, find(EQUAL, x, num(1)), Prop_Ctl);
  // The status is decided by hand and p gets no machine. Both values must survive Prop_verify,
  // which shows that it returns before any check.
  Prop_set_status(p, Prop_True);
  Prop_set_trace(p, 3);
  Prop_verify(p);
  EXPECT_EQ(Prop_get_status(p), Prop_True);
  EXPECT_EQ(Prop_get_trace(p), 3);
  Prop_destroy(p);
}

TEST_F(ProbTest, PropertyListsAsTableAndXml) {
  EXPECT_EQ(capture([&](OStream_ptr s) {
              PropDbAccessor_print_list_header(dba, s);
              PropDbAccessor_print_all(dba, s);
            }),
            "**** PROPERTY LIST [ Type, Status, Counter-example Number, Name ] ****\n"
            "--------------------------  PROPERTY LIST  -------------------------\n"
            "The properties DB is empty.\n");

  Prop_ptr p = prop(AG, find(EQUAL, x, num(1)), Prop_Ctl);
  PropDbAccessor_add(dba, p);
  Prop_set_name(p, atom("a<b"));
  Prop_ptr q = prop(0, find(EQUAL, x, num(2)), Prop_Compute);
  PropDbAccessor_add(dba, q);
  // A trace number above 0 is shown as it is; p still has 0, which the table prints as N/A and the
  // XML as 0.
  Prop_set_trace(q, 12);
  EXPECT_EQ(capture([&](OStream_ptr s) { PropDbAccessor_print_all(dba, s); }),
            "000 :AG x = 1 \n"
            "  [CTL            Unchecked      N/A    a<b]\n"
            "001 :x = 2 \n"
            "  [Quantitative   Unchecked      12     N/A]\n");

  // The format is kept in the accessor, so the calls below use XML too. The name "a<b" is escaped
  // there, while the formula stands in a CDATA section.
  PropDbAccessor_set_print_fmt(dba, PROP_PRINT_FMT_XML);
  std::string xml = capture([&](OStream_ptr s) { PropDbAccessor_print_prop_at_index(dba, s, 0); });
  EXPECT_EQ(xml,
            "  <property>\n"
            "    <name>a&lt;b</name>\n"
            "    <index>0</index>\n"
            "    <formula><![CDATA[\n"
            "AG x = 1 \n"
            "]]>\n"
            "</formula>\n"
            "    <type>CTL</type>\n"
            "    <status>UNCHECKED</status>\n"
            "    <bound>-1</bound>\n"
            "    <trace>0</trace>\n"
            " </property>\n\n");
  EXPECT_EQ(capture([&](OStream_ptr s) { PropDbAccessor_print_list_footer(dba, s); }),
            "</properties>\n");
  // Two properties are stored, so index 7 is out of range: it prints nothing and raises no error.
  EXPECT_EQ(capture([&](OStream_ptr s) { PropDbAccessor_print_prop_at_index(dba, s, 7); }), "");
}

// Filling a CTL property walks its dependencies for inputs; the dependency
// list belongs to the set and must outlive that walk only (the sanitizer
// catches a second release here).
TEST_F(ProbTest, FillingCtlPropertiesChecksTheirDependenciesForInputs) {
  node_ptr i = input("i", boolean());
  node_ptr ok = find(CONTEXT, nullptr, find(AG, find(EQUAL, x, num(1))));
  // The same expression is added twice and gets indices 0 and 1, so duplicates are not merged.
  EXPECT_EQ(PropDbAccessor_prop_create_and_add(dba, st, ok, Prop_Ctl), 0);
  EXPECT_EQ(PropDbAccessor_prop_create_and_add(dba, st, ok, Prop_Ctl), 1);
  EXPECT_EQ(Prop_get_type(PropDbAccessor_get_prop_at_index(dba, 1)), Prop_Ctl);
  node_ptr with_input = find(CONTEXT, nullptr, find(AG, i));
  // This local hides the fixture's errors() for the rest of the test, so the message log can't be
  // read by that name here.
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  EXPECT_FALSE(ErrorMgr_protect(
      errors, [&] { PropDbAccessor_prop_create_and_add(dba, st, with_input, Prop_Ctl); }));
  // The refused property leaves no entry behind: the size is still 2.
  EXPECT_EQ(ProblemDb_get_size(db), 2);
}
