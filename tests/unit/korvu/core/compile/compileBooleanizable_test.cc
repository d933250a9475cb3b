// Whether expressions can be booleanized: by the types of the variables
// they read, through defines, and by the kinds other layers forbid.

#include "korvu/core/compile/compileBooleanize.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"

// Runs the check for whether an expression can be booleanized over a Boolean, an enumerated
// variable of small numbers, an integer and a 4-bit word. SetUp publishes an initially empty hash
// in the environment, and a test forbids a node kind by inserting it there, so the check must read
// the hash that this fixture still owns.
class BooleanizableTest : public SymbTestEnv {
 protected:
  void SetUp() override {
    SymbTestEnv::SetUp();
    forbidden = new_assoc();
    KorvuEnv_set_value(env, ENV_BOOLEANIZE_HASH, forbidden);
    b = state("b", boolean());
    r = var("r");
    SymbLayer_declare_state_var(
        layer, r, SymbType_create(env, SYMB_TYPE_ENUM, list({num(0), num(1), num(2), num(3)})));
    i = state("i", integer());
    w = state("w", uword(4));
  }
  void TearDown() override {
    // The environment entry is removed before the hash is freed, so the environment does not keep
    // a dangling pointer.
    KorvuEnv_remove_value(env, ENV_BOOLEANIZE_HASH);
    free_assoc(forbidden);
    SymbTestEnv::TearDown();
  }

  hash_ptr forbidden = nullptr;
  node_ptr b, r, i, w;
};

TEST_F(BooleanizableTest, AnswersByKindAndType) {
  node_ptr d = define("d", find(PLUS, i, num(1)));
  // The same w = w appears twice: it passes with words allowed and fails once words_excluded is
  // set.
  struct Case {
    node_ptr expr;
    bool words_excluded;
    bool expected;
  } cases[] = {
      {nullptr, false, true},
      {find(AND, b, find(EQUAL, r, num(2))), false, true},
      {find(EQUAL, i, num(2)), false, false},
      {find(EQUAL, d, num(2)), false, false},
      {find(EQUAL, w, w), false, true},
      {find(EQUAL, w, w), true, false},
      {find(NUMBER_REAL, nullptr), false, false},
      {find(AND, find(FALSE), find(EQUAL, r, num(1))), false, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Compile_is_expr_booleanizable(st, k.expr, k.words_excluded, nullptr), k.expected);
  }
}

TEST_F(BooleanizableTest, ForbiddenKindsAndTheCache) {
  node_ptr e = find(PLUS, r, num(1));
  hash_ptr cache = new_assoc();
  EXPECT_TRUE(Compile_is_expr_booleanizable(st, e, false, cache));
  // The kind itself is the key, so r + 1, accepted a moment ago, now contains a forbidden PLUS.
  insert_assoc(forbidden, NODE_FROM_INT(PLUS), NODE_FROM_INT(1));
  // The caller's cache keeps the earlier answer; a fresh check sees the
  // forbidden kind.
  EXPECT_TRUE(Compile_is_expr_booleanizable(st, e, false, cache));
  EXPECT_FALSE(Compile_is_expr_booleanizable(st, e, false, nullptr));
  free_assoc(cache);
}
