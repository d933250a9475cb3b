// String helpers, memo tables, the normalized PSL record and the suffix
// expression helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/sugarNormalize.h"
#include "tabri/core/sugar/sugarUtils.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// The helpers return allocated strings that the caller releases with MMfree, even when the text is
// empty. INT32_MIN is among the cases because its magnitude does not fit in an int32_t, so plain
// negation would overflow.
TEST(SugarUtils, IntegerTextsAndConcatenation) {
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"}, {-7, "-7"}, {100, "100"}, {INT32_MIN, "-2147483648"}, {INT32_MAX, "2147483647"}};
  for (const auto& c : cases) {
    char* t = util_inttostr(c.value);
    EXPECT_STREQ(t, c.text);
    MMfree(t);
  }
  char* empty = util_strcat3("", "", "");
  EXPECT_STREQ(empty, "");
  MMfree(empty);
  char* four = util_strcat4("VERTEX:", "-", "12", "-3");
  EXPECT_STREQ(four, "VERTEX:-12-3");
  MMfree(four);
}

class SugarEnvTest : public TabriTest {};

// Keys and values are bare addresses here, and the integers behind them are never read. A miss
// gives null, and a second store under the same key replaces the first, so k1 ends with v2 while
// k2 keeps v1.
TEST_F(SugarEnvTest, MemoTables) {
  int k1, k2, v1, v2;
  sugar_memoize_init(env, "sugar_test_memo");
  EXPECT_EQ(sugar_memoized(env, &k1, "sugar_test_memo"), nullptr);
  sugar_memoize(env, &k1, &v1, "sugar_test_memo");
  sugar_memoize(env, &k1, &v2, "sugar_test_memo");
  sugar_memoize(env, &k2, &v1, "sugar_test_memo");
  EXPECT_EQ(sugar_memoized(env, &k1, "sugar_test_memo"), &v2);
  EXPECT_EQ(sugar_memoized(env, &k2, "sugar_test_memo"), &v1);
  sugar_memoize_quit(env, "sugar_test_memo");
  EXPECT_FALSE(KorvuEnv_has_value(env, "sugar_test_memo"));
}

TEST_F(SugarEnvTest, NormalizedRecordAndSuffixExpressions) {
  EXPECT_EQ(normalized_psl_get_psl(nullptr), nullptr);
  EXPECT_EQ(normalized_psl_get_ltl(nullptr), nullptr);
  normalized_psl_ptr r = normalized_psl_create();
  EXPECT_EQ(normalized_psl_get_ltl(r), nullptr);
  EXPECT_EQ(lsLength(normalized_psl_get_ltls(r)), 0);
  EXPECT_EQ(lsLength(normalized_psl_get_new_symbols(r)), 0);
  node_ptr a = name("a");
  node_ptr b = name("b");
  normalized_psl_add_psl(r, a);
  normalized_psl_add_psl(r, b);
  lsGeneric first;
  lsGeneric last;
  lsFirstItem(normalized_psl_get_psl(r), &first, nullptr);
  lsLastItem(normalized_psl_get_psl(r), &last, nullptr);
  EXPECT_EQ(first, a);
  EXPECT_EQ(last, b);
  // The lists are reached through the record, so they go before it. The null destructor leaves
  // their items alone: a and b are still needed for the premise below.
  lsDestroy(r->ltls, nullptr);
  lsDestroy(r->psl, nullptr);
  lsDestroy(r->new_symbols, nullptr);
  MMfree(r);

  NodeMgr_ptr nm = nodes();
  node_ptr premise = psl_new_node(nm, PSL_SERECONCAT, a, b);
  node_ptr c = name("c");
  // A suffix expression holds a COLON pair of premise and consequence on its left and the strength
  // node on its right. Both getters must look through that pair, whichever of the three operators
  // is on top.
  for (int kind : {PSL_PIPEMINUSGT, PSL_DIAMONDMINUSGT, PSL_PIPEEQGT}) {
    node_ptr strong = psl_new_node(nm, NOT, nullptr, nullptr);
    node_ptr s = psl_new_node(nm, kind, psl_new_node(nm, COLON, premise, c), strong);
    EXPECT_TRUE(psl_node_is_suffix_expression(s));
    EXPECT_EQ(psl_node_suffix_expression_get_premise(s), premise);
    EXPECT_EQ(psl_node_suffix_expression_get_consequence(s), c);
  }
  EXPECT_FALSE(psl_node_is_suffix_expression(nullptr));
  EXPECT_FALSE(psl_node_is_suffix_expression(psl_new_node(nm, PSL_FORANY, a, b)));
  EXPECT_FALSE(psl_node_is_suffix_expression(psl_new_node(nm, PSL_ALWAYS, a, nullptr)));
  // Converting with PSL2SMV must also translate the operator, so PSL_WORD_OR comes out as the
  // core's OR.
  node_ptr core_or = psl_conv_new_node(nm, PSL2SMV, PSL_WORD_OR, a, b);
  EXPECT_EQ(node_get_type(core_or), OR);
}

}  // namespace
