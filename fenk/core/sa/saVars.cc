/*
 * Classifies model variables by printed name, and rewrites cubes and fault configurations into
 * other formulas. The predicates share one signature, so ComputeVariableListExpr can be given any
 * of them while it walks an expression. Two of them ask the environment's task information and
 * answer false when there is none; the other two only look for a marker in the name.
 * fault_config_map_history needs that task information as soon as it meets an equality.
 */
#include "fenk/core/sa/saVars.h"

#include <cstring>

#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

bool is_fault_var(KorvuEnv_ptr env, const char* name) {
  TaskInfo_ptr task = TRAVINE_get_task_info(env);
  return task != nullptr && TRAVINE_get_fm_struct_from_fm(task, name) != nullptr;
}

bool is_failure_var(KorvuEnv_ptr env, const char* name) {
  TaskInfo_ptr task = TRAVINE_get_task_info(env);
  return task != nullptr && TRAVINE_get_nominal_value_from_history(task, name) != nullptr;
}

bool is_future_failure_var(KorvuEnv_ptr, const char* name) {
  // The marker may stand anywhere in the name, not just at its end; the environment is accepted
  // only to fit the common signature.
  return strstr(name, "_def_failure") != nullptr;
}

bool is_define_future_failure_var(KorvuEnv_ptr, const char* name) {
  return strstr(name, "_def_future") != nullptr;
}

void ComputeVariableListExpr(KorvuEnv_ptr env, node_ptr expr,
                             bool (*predicate)(KorvuEnv_ptr, const char*),
                             std::vector<node_ptr>* list) {
  if (expr == nullptr) return;
  switch (node_get_type(expr)) {
    case ATOM:
    case NUMBER:
    case TRUE:
    case FALSE:
      return;
    case DOT:
      // The predicate sees the whole dotted name. The printed text is a temporary that lives only
      // until the call returns, so a predicate must not keep the pointer.
      if (predicate(env, my_sprint_node(env, expr).c_str())) list->push_back(expr);
      return;
    default:
      ComputeVariableListExpr(env, car(expr), predicate, list);
      ComputeVariableListExpr(env, cdr(expr), predicate, list);
  }
}

bdd_ptr get_bdd_not_failed_from_cube(BddEnc_ptr enc, bdd_ptr cube) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  auto* exprs = wff_env_expr_mgr(DDMgr_get_environment(dd));
  bdd_ptr result = bdd_true(dd);
  // In a positive cube the then branch leads to the remaining variables and ends at true: x & y
  // takes two steps and gives !x & !y. A negated variable would lead to false instead, and the
  // loop would miss its end. The cube true gives true.
  for (bdd_ptr c = cube; !bdd_is_true(dd, c); c = bdd_then(dd, c)) {
    node_ptr var = BddEnc_get_var_name_from_index(enc, bdd_index(dd, c));
    bdd_ptr not_failed = BddEnc_expr_to_bdd(enc, ExprMgr_not(exprs, var), nullptr);
    bdd_and_accumulate(dd, &result, not_failed);
    bdd_free(dd, not_failed);
  }
  return result;
}

node_ptr fault_config_map_history(KorvuEnv_ptr env, node_ptr conf) {
  auto* exprs = wff_env_expr_mgr(env);
  switch (node_get_type(conf)) {
    case TRUE:
      return conf;
    case AND:
      return ExprMgr_and(exprs, fault_config_map_history(env, car(conf)),
                         fault_config_map_history(env, cdr(conf)));
    case EQUAL: {
      TaskInfo_ptr task = TRAVINE_get_task_info(env);
      const std::string var = my_sprint_node(env, car(conf));
      const char* name =
          task != nullptr ? TRAVINE_get_name_from_history(task, var.c_str()) : nullptr;
      // A missing task and a variable without a history entry both end here, so callers must pass
      // only variables that the task knows.
      if (name == nullptr) UTIL_REACHED_INVALID_CODE();
      const char* value = TRAVINE_get_value_from_history(task, var.c_str());
      node_ptr v =
          strcmp(value, "TRUE") == 0 ? ExprMgr_true(exprs) : get_var_from_string(env, value);
      return ExprMgr_equal(exprs, get_var_from_string(env, name), v, nullptr);
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}
