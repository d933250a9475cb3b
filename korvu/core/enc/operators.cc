// Operators on constant leaves.

#include "korvu/core/enc/operators.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/wff/ExprMgr.h"

node_ptr node_setin(node_ptr n1, node_ptr n2, KorvuEnv_ptr env) {
  if (n1 != nullptr && node_get_type(n1) == FAILURE) return n1;
  if (n2 != nullptr && node_get_type(n2) == FAILURE) return n2;
  ExprMgr_ptr exprs = EXPR_MGR(KorvuEnv_get_value(env, ENV_EXPR_MANAGER));
  // A non-list operand stands for its one-element set.
  const bool list1 = n1 == nullptr || node_get_type(n1) == CONS;
  const bool list2 = n2 == nullptr || node_get_type(n2) == CONS;
  for (node_ptr l1 = n1; l1 != nullptr; l1 = list1 ? cdr(l1) : nullptr) {
    node_ptr e1 = list1 ? car(l1) : l1;
    bool found = false;
    for (node_ptr l2 = n2; l2 != nullptr && !found; l2 = list2 ? cdr(l2) : nullptr) {
      found = (list2 ? car(l2) : l2) == e1;
    }
    if (!found) return ExprMgr_false(exprs);
  }
  return ExprMgr_true(exprs);
}
