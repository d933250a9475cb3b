// Reads of word arrays on traces: the written value at its address, the
// constant array's value elsewhere, and a failure naming the largest
// address for an address above it.

#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "unit/korvu/core/compile/compile_test_env.h"

namespace {

class WordArrayRead : public CompileTest {
 protected:
  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }
  node_ptr word(uint64_t value, int width) {
    auto* words = utils_env_word_number_mgr(env);
    return NodeMgr_find_node(nodes(), NUMBER_UNSIGNED_WORD,
                             NODE_PTR(WordNumberMgr_integer_to_word_number(words, value, width)),
                             nullptr);
  }
  node_ptr node(int kind, node_ptr l, node_ptr r) { return NodeMgr_find_node(nodes(), kind, l, r); }

  // The value of READ(m, index) where m is 5 everywhere but 2 at address 1.
  std::string read_at(node_ptr index) {
    node_ptr m = name("m");
    node_ptr constant = node(CONST_ARRAY, node(TYPEOF, m, nullptr), word(5, 3));
    TraceEvalEnv values{{m, node(WAWRITE, constant, node(WAWRITE, word(1, 2), word(2, 3)))}};
    BaseEvaluator_ptr ev = BaseEvaluator_create();
    BaseEvaluator_set_context(ev, st(), &values);
    node_ptr v = BaseEvaluator_evaluate(ev, node(WAREAD, m, index));
    BaseEvaluator_destroy(ev);
    if (v != nullptr && node_get_type(v) == FAILURE) {
      ErrorMgr_ptr errmgr = node_env_error_mgr(env);
      return std::string("failure: ") + ErrorMgr_failure_get_msg(errmgr, v);
    }
    return print(v);
  }
};

TEST_F(WordArrayRead, ReadsTheWrittenOrTheConstantValueAndFailsAboveTheLargestAddress) {
  ASSERT_TRUE(load("MODULE main\nVAR m : array word[2] of unsigned word[3];\n")) << errors();
  const struct {
    uint64_t index;
    int width;
    const char* value;
  } cases[] = {
      {1, 2, "0ud3_2"},
      {0, 2, "0ud3_5"},
      {3, 2, "0ud3_5"},
      // An index wider than the addresses, beyond the largest one.
      {4, 4, "failure: Out of bound read for a word array: (size, index) = '(0ud2_3, 0ud4_4)'\n"},
      {15, 4, "failure: Out of bound read for a word array: (size, index) = '(0ud2_3, 0ud4_15)'\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_at(word(c.index, c.width)), c.value) << c.index << " of width " << c.width;
  }
}

// A constant array written in the expression is read like a value: its
// element is evaluated at the step.
TEST_F(WordArrayRead, AConstantArrayInTheExpressionGivesItsElementsValueAtEveryAddress) {
  ASSERT_TRUE(
      load("MODULE main\nVAR m : array word[2] of unsigned word[3];\n"
           "  v : unsigned word[3];\n"))
      << errors();
  node_ptr constant = node(CONST_ARRAY, node(TYPEOF, name("m"), nullptr), name("v"));
  TraceEvalEnv values{{name("v"), word(6, 3)}};
  BaseEvaluator_ptr ev = BaseEvaluator_create();
  BaseEvaluator_set_context(ev, st(), &values);
  for (uint64_t a = 0; a < 4; ++a) {
    EXPECT_EQ(print(BaseEvaluator_evaluate(ev, node(WAREAD, constant, word(a, 2)))), "0ud3_6") << a;
  }
  BaseEvaluator_destroy(ev);
}

}  // namespace
