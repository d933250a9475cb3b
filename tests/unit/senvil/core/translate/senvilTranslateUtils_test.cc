// The shared translation utilities on expressions.
#include "senvil/core/translate/senvilTranslateUtils.h"

#include <gtest/gtest.h>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// Tests how a condition between two processes is extended so that both also agree on time. Each
// expected expression is built in the same environment and compared by pointer, which works
// because the node manager's find calls hand back one shared node for equal content.
class SenvilTranslateUtilsTest : public ZemoEnvTest {
 protected:
  node_ptr atom(const char* text) {
    return NodeMgr_find_node(node_env_node_mgr(env), ATOM,
                             NODE_PTR(UStringMgr_find_string(utils_env_string_mgr(env), text)),
                             nullptr);
  }
};

TEST_F(SenvilTranslateUtilsTest, SynchronisedProcessesShareTheirTime) {
  auto* em = wff_env_expr_mgr(env);
  node_ptr p1 = atom("p1"), p2 = atom("p2"), a = atom("a"), b = atom("b");
  node_ptr times = ExprMgr_equal(em, sen_vil_utils_get_time_var(env, p1),
                                 sen_vil_utils_get_time_var(env, p2), nullptr);
  struct Case {
    node_ptr condition;
    node_ptr expected;
  };
  // A null condition leaves the time equality alone, a CONS pair (a, b) is read as the equation a
  // = b, and any other expression is conjoined unchanged, on the left.
  const Case cases[] = {
      {nullptr, times},
      {NodeMgr_cons(node_env_node_mgr(env), a, b),
       ExprMgr_and(em, ExprMgr_equal(em, a, b, nullptr), times)},
      {a, ExprMgr_and(em, a, times)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sen_vil_translate_utils_add_time_to_condition(env, c.condition, p1, p2), c.expected);
}

}  // namespace
