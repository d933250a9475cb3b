/*
 * Checks the hash table, stack, id counter and record types that the sbmc bounded checking code
 * builds on. The tests take their environment and model from the shared BmcTestEnv fixture. The
 * unique id is state kept with that environment, so the tests that read it call SBmc_Init first
 * and then follow it through the calls that raise it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "korvu/core/bmc/sbmc/sbmcStateVars.h"
#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/utils/util.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"

namespace {

class SbmcStructsTest : public BmcTestEnv {
 protected:
  // Makes up an address from a number, key(5) being 40. The tests only compare these pointers and
  // never follow them.
  node_ptr key(intptr_t i) { return reinterpret_cast<node_ptr>(i * 8); }
};

TEST_F(SbmcStructsTest, HashGrowsBeforeItFills) {
  Bmc_Hash table = Bmc_Hash_new_htable(env);
  // A missing key gives -1, so a stored -1 would look the same as no entry.
  EXPECT_EQ(Bmc_Hash_find(table, key(1)), -1);
  for (int i = 1; i <= 126; ++i) Bmc_Hash_insert(table, key(i), i);
  EXPECT_EQ(table->capacity, 127U);
  // The 127th entry would still fit in 127 slots, yet the table doubles to 254 first, and the
  // entries must all be found again afterwards.
  Bmc_Hash_insert(table, key(127), 127);
  EXPECT_EQ(table->capacity, 254U);
  EXPECT_EQ(Bmc_Hash_size(table), 127U);
  for (int i = 1; i <= 127; ++i) EXPECT_EQ(Bmc_Hash_find(table, key(i)), i);
  // Inserting a key that is already there keeps the first value, 5 and not 99.
  Bmc_Hash_insert(table, key(5), 99);
  EXPECT_EQ(Bmc_Hash_find(table, key(5)), 5);
  Bmc_Hash_delete_table(table);
}

TEST_F(SbmcStructsTest, StackDoublesAndPopsInReverse) {
  Bmc_Stack stack = Bmc_Stack_new_stack(env);
  for (int i = 1; i <= 128; ++i) Bmc_Stack_push(stack, key(i));
  EXPECT_EQ(stack->capacity, 254U);
  EXPECT_EQ(Bmc_Stack_top(stack), key(128));
  for (int i = 128; i >= 1; --i) EXPECT_EQ(Bmc_Stack_pop(stack), key(i));
  EXPECT_EQ(Bmc_Stack_size(stack), 0U);
  Bmc_Stack_delete(stack);
}

TEST_F(SbmcStructsTest, UniqueIdsAndLoopVariable) {
  SBmc_Init(env);
  EXPECT_EQ(sbmc_get_unique_id(env), -1);
  sbmc_increment_unique_id(env);
  EXPECT_EQ(sbmc_get_unique_id(env), 0);
  // Values 0 and 1 have letters of their own, and from 2 on the text is the value less 2, so 7
  // gives "5". The caller frees the string.
  for (const auto& [t, text] : {std::pair{0U, "L"}, {1U, "E"}, {2U, "0"}, {7U, "5"}}) {
    char* s = sbmc_real_k_string(t);
    EXPECT_STREQ(s, text);
    FREE(s);
  }

  build(counter_model());
  // Adding twice with no removal between is allowed. Each call raises the id, 0 to 1 to 2, and the
  // name carries the latest one.
  sbmc_add_loop_variable(nullptr, fsm);
  sbmc_add_loop_variable(nullptr, fsm);
  EXPECT_EQ(sbmc_get_unique_id(env), 2);
  node_ptr loop_var = sbmc_loop_var_name_get(env);
  ASSERT_NE(loop_var, nullptr);
  EXPECT_EQ(print(loop_var), "2_#SBMC_LTL_l");
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st(), loop_var));
  sbmc_remove_loop_variable(nullptr, fsm);
  EXPECT_EQ(sbmc_loop_var_name_get(env), nullptr);
  EXPECT_FALSE(SymbTable_has_layer(st(), SBMC_LOOP_LAYER_NAME));
}

TEST_F(SbmcStructsTest, FormulaVariablesOnce) {
  auto mk = [&](int kind, node_ptr a, node_ptr b = nullptr) {
    return NodeMgr_find_node(nodes(), kind, a, b);
  };
  node_ptr p = name("p"), q = name("q");
  // p occurs twice and q once, while TRUE is no variable, so the list has two entries.
  node_ptr f = mk(AND, mk(U, p, mk(Y, q)), mk(OR, mk(NOT, p), mk(TRUE, nullptr)));
  node_ptr vars = sbmc_find_formula_vars(env, f);
  EXPECT_EQ(llength(vars), 2);
  free_list(nodes(), vars);
  EXPECT_EQ(sbmc_find_formula_vars(env, mk(FALSE, nullptr)), nullptr);
}

TEST_F(SbmcStructsTest, StateVariablesRecordAndNodeInfo) {
  SBmc_Init(env);
  state_vars_struct_ptr svs = sbmc_state_vars_create(env);
  EXPECT_EQ(sbmc_get_unique_id(env), 0);
  for (const char* v : {"p", "q", "r"}) {
    lsNewEnd(sbmc_state_vars_get_trans_state_vars(svs), name(v), nullptr);
  }
  FILE* f = tmpfile();
  sbmc_state_vars_print(svs, f);
  const std::string text = read_all(f);
  fclose(f);
  // Without a newline, npos + 1 wraps to 0 and the empty text fails the comparison.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "The 3 state variables in transition relation are: p,q,r\n");
  EXPECT_NE(text.find("\nInput variables in formula are: \n"), std::string::npos) << text;
  EXPECT_NE(text.find("The 0 system variables in the simple path constraint are: \n"),
            std::string::npos);
  sbmc_state_vars_destroy(svs);

  hash_ptr map = sbmc_node_info_assoc_create();
  sbmc_node_info* info = sbmc_alloc_node_info();
  sbmc_node_info_set_past_depth(info, 1);
  sbmc_node_info_set_past_trans_vars(info, ALLOC(node_ptr, 2));
  array_t* bes = array_alloc(be_ptr, 2);
  array_insert(array_t*, sbmc_node_info_get_trans_bes(info), 0, bes);
  sbmc_node_info_assoc_insert(map, name("p"), info);
  EXPECT_EQ(sbmc_node_info_assoc_find(map, name("p")), info);
  EXPECT_EQ(sbmc_node_info_assoc_find(map, name("q")), nullptr);
  // Takes the address of map so that it can set the caller's pointer to null.
  sbmc_node_info_assoc_free(&map);
  EXPECT_EQ(map, nullptr);
}

}  // namespace
