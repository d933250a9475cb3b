/*
 * Checks set membership and bit selection on constant nodes, comparing each result by pointer with
 * a node built by hand or with the operand itself.
 */
#include "korvu/core/enc/operators.h"

#include "korvu/core/enc/utils/word_utils.h"
#include "unit/korvu/core/wff/wff_test_env.h"

namespace {

class EncHelpersTest : public WffTestEnv {
 protected:
  node_ptr list(std::initializer_list<node_ptr> elems) {
    node_ptr l = nullptr;
    for (auto it = std::rbegin(elems); it != std::rend(elems); ++it) l = find(CONS, *it, l);
    return l;
  }
};

TEST_F(EncHelpersTest, SetMembershipOfConstants) {
  node_ptr t = ExprMgr_true(em), f = ExprMgr_false(em);
  EXPECT_EQ(node_setin(list({num(1), num(2)}), list({num(2), num(1), num(3)}), env), t);
  EXPECT_EQ(node_setin(num(4), list({num(1), num(2)}), env), f);
  EXPECT_EQ(node_setin(num(4), num(4), env), t);
  // The empty set is included in any set, but no number is a member of it.
  EXPECT_EQ(node_setin(nullptr, list({num(1)}), env), t);
  EXPECT_EQ(node_setin(num(1), nullptr, env), f);
  node_ptr failure = ErrorMgr_failure_make(errmgr, "Division by zero", FAILURE_DIV_BY_ZERO, 1);
  // A failure on either side is returned as the same node.
  EXPECT_EQ(node_setin(failure, num(1), env), failure);
  EXPECT_EQ(node_setin(num(1), failure, env), failure);
}

TEST_F(EncHelpersTest, WordSelection) {
  node_ptr a = atom("a"), b = atom("b"), c = atom("c");
  node_ptr w = find(UNSIGNED_WORD, list({a, b, c}), num(3));
  EXPECT_EQ(node_word_get_width(w), 3);
  // Bits are listed from the most significant down, so a is bit 2 and c is bit 0, and 2:1 picks a
  // and b.
  EXPECT_EQ(node_word_selection(w, find(COLON, num(2), num(1)), env),
            find(UNSIGNED_WORD, list({a, b}), num(2)));
  EXPECT_EQ(node_word_selection(w, find(COLON, num(0), num(0)), env),
            find(UNSIGNED_WORD, list({c}), num(1)));
  // Bits 3..1 of 1010 are 101; the selection from a signed word is unsigned.
  EXPECT_EQ(node_word_selection(word("0sb4_1010"), find(COLON, num(3), num(1)), env),
            word("0ub3_101"));
}

}  // namespace
