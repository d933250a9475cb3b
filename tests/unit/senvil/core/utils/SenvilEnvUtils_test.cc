// Sub-environments: they take their parent's options, keep their own
// compile state, and receive ported properties and synchronisation vectors.
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/utils/SenvilEnvUtils.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// Exercises the life of a sub-environment: creation from a parent, porting of properties and
// synchronisation vectors into it, replacement by a reset, and destruction. The helpers build the
// same expression in whichever environment they are given, so a ported node can be compared by
// pointer with one made natively in the target. Whatever a test creates or takes out of the parent
// it also destroys, before the fixture's own environment goes.
class SenvilEnvUtilsTest : public ZemoEnvTest {
 protected:
  // The text from sprint_node belongs to the caller, so it is copied into a string before FREE.
  std::string printed(KorvuEnv_ptr e, node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(e), n);
    std::string s = text;
    FREE(text);
    return s;
  }
  node_ptr greater(KorvuEnv_ptr e, const char* name, int value) {
    NodeMgr_ptr nm = node_env_node_mgr(e);
    return NodeMgr_find_node(nm, GT, sym_intern(e, name),
                             NodeMgr_find_node(nm, NUMBER, NODE_FROM_INT(value), nullptr));
  }
};

TEST_F(SenvilEnvUtilsTest, TakesTheOptionsAndLeavesTheParentsCompileState) {
  // The level must be set before the creation below, because options are taken over at that moment
  // and later changes to the parent do not reach the sub-environment.
  ASSERT_TRUE(OptsHandler_set_option_value(opts, "verbose_level", "3"));
  cmp_struct_ptr parent_state = Compile_get_state(env);
  cmp_struct_set_read_model(parent_state);
  cmp_struct_ptr state = nullptr;
  KorvuEnv_ptr sub = sen_vil_env_utils_create(env, &state);
  EXPECT_EQ(get_verbose_level(node_env_options(sub)), 3);
  ASSERT_NE(state, nullptr);
  EXPECT_NE(state, parent_state);
  EXPECT_EQ(cmp_struct_get_read_model(state), 0);
  // The two environments have separate option handlers, so each level is put back by its own call.
  ASSERT_TRUE(OptsHandler_set_option_value(opts, "verbose_level", "0"));
  ASSERT_TRUE(OptsHandler_set_option_value(node_env_options(sub), "verbose_level", "0"));
  sen_vil_env_utils_destroy(sub, state);
  EXPECT_EQ(Compile_get_state(env), parent_state);
  EXPECT_NE(cmp_struct_get_read_model(parent_state), 0);
}

TEST_F(SenvilEnvUtilsTest, PropertiesAndVectorsArePorted) {
  cmp_struct_ptr state = nullptr;
  KorvuEnv_ptr sub = sen_vil_env_utils_create(env, &state);
  Prop_ptr prop = Prop_create_partial(env, greater(env, "x", 0), Prop_Invar);
  Prop_set_name(prop, sym_intern(env, "safe"));
  Prop_ptr copy = sen_vil_env_utils_copy_prop(env, sub, prop);
  EXPECT_EQ(node_env_of(copy), sub);
  EXPECT_EQ(Prop_get_type(copy), Prop_Invar);
  EXPECT_EQ(Prop_get_expr(copy), greater(sub, "x", 0));
  EXPECT_EQ(Prop_get_name(copy), sym_intern(sub, "safe"));
  Prop_destroy(copy);
  Prop_destroy(prop);

  // The argument is a list of vectors, and each vector is a list of pairs: here one vector holding
  // the single pair (p, y > 1).
  Olist_ptr vector = Olist_create();
  Pair_ptr pair = Pair_create(sym_intern(env, "p"), greater(env, "y", 1));
  Olist_append(vector, pair);
  Olist_ptr vectors = Olist_create();
  Olist_append(vectors, vector);
  Olist_ptr moved = sen_vil_env_utils_sync_vec_change_env(env, sub, vectors);
  ASSERT_EQ(Olist_get_size(moved), 1);
  auto* moved_vector = static_cast<Olist_ptr>(Oiter_element(Olist_first(moved)));
  auto* moved_pair = static_cast<Pair_ptr>(Oiter_element(Olist_first(moved_vector)));
  EXPECT_EQ(Pair_get_first(moved_pair), sym_intern(sub, "p"));
  EXPECT_EQ(Pair_get_second(moved_pair), greater(sub, "y", 1));
  EXPECT_EQ(printed(sub, static_cast<node_ptr>(Pair_get_second(moved_pair))), "y > 1");
  // Porting returns new lists and new pairs, so the moved structure and the original are each
  // destroyed level by level, from the pair outwards.
  Pair_destroy(moved_pair);
  Olist_destroy(moved_vector);
  Olist_destroy(moved);
  Pair_destroy(pair);
  Olist_destroy(vector);
  Olist_destroy(vectors);
  sen_vil_env_utils_destroy(sub, state);
}

// A reset builds the stored sub-environment anew from the parent's options.
TEST_F(SenvilEnvUtilsTest, ResetReplacesTheStoredOne) {
  sen_vil_env_utils_reset(env, "sub", "sub_state");
  // Changed after the first reset, so the stored environment still answers "time"; the second
  // reset is what picks up "clock_t".
  ASSERT_TRUE(OptsHandler_set_option_value(opts, "senvil_time_symbol", "clock_t"));
  auto* first = static_cast<KorvuEnv_ptr>(KorvuEnv_get_value(env, "sub"));
  EXPECT_STREQ(OptsHandler_get_string_option_value(node_env_options(first), "senvil_time_symbol"),
               "time");
  sen_vil_env_utils_reset(env, "sub", "sub_state");
  auto* second = static_cast<KorvuEnv_ptr>(KorvuEnv_get_value(env, "sub"));
  EXPECT_STREQ(OptsHandler_get_string_option_value(node_env_options(second), "senvil_time_symbol"),
               "clock_t");
  EXPECT_EQ(KorvuEnv_get_value(env, "sub_state"), Compile_get_state(second));
  // Both entries are removed from the parent as they are handed over, so it keeps no pointer to
  // destroyed objects. The removals are arguments of one call and may run in either order; neither
  // depends on the other.
  sen_vil_env_utils_destroy(static_cast<KorvuEnv_ptr>(KorvuEnv_remove_value(env, "sub")),
                            static_cast<cmp_struct_ptr>(KorvuEnv_remove_value(env, "sub_state")));
}

}  // namespace
