/*
 * Tests assigned values against a range that is passed through the environment rather than as an
 * argument. The setters store the variable, its range and the severity under three keys, and
 * Utils_range_check reads them back, so the data must be set before the check and stays in force
 * until replaced. Membership is by node pointer throughout.
 */
#include "korvu/core/node/range_check.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/utils.h"

#define UTILS_RANGE_VAR "eucrv"
#define UTILS_RANGE "eucrr"
#define UTILS_RANGE_IS_ERROR "eucrif"

// Pointer identity, as shared nodes are compared.
static bool utils_in_list(node_ptr element, node_ptr list) {
  for (; list != nullptr; list = cdr(list))
    if (car(list) == element) return true;
  return false;
}

void Utils_set_data_for_range_check(KorvuEnv_ptr env, node_ptr var, node_ptr range) {
  KorvuEnv_set_or_replace_value(env, UTILS_RANGE_VAR, var);
  KorvuEnv_set_or_replace_value(env, UTILS_RANGE, range);
}

void Utils_set_mode_for_range_check(KorvuEnv_ptr env, bool is_error) {
  KorvuEnv_set_flag(env, UTILS_RANGE_IS_ERROR, is_error);
}

static void utils_report_out_of_range(KorvuEnv_ptr env, bool is_error, node_ptr value) {
  node_ptr var = static_cast<node_ptr>(KorvuEnv_get_value(env, UTILS_RANGE_VAR));
  if (is_error)
    ErrorMgr_range_error(node_env_error_mgr(env), value, var);
  else
    ErrorMgr_range_warning(node_env_error_mgr(env), value, var);
}

void Utils_range_check(KorvuEnv_ptr env, node_ptr n) {
  // A mode that was never set counts as error; the flag is read only once it is known to exist.
  const bool is_error =
      !KorvuEnv_has_flag(env, UTILS_RANGE_IS_ERROR) || KorvuEnv_get_flag(env, UTILS_RANGE_IS_ERROR);
  if (n == nullptr) ErrorMgr_internal_error(node_env_error_mgr(env), "Utils_range_check: n == Nil");
  if (node_get_type(n) == FAILURE) return;
  node_ptr range = static_cast<node_ptr>(KorvuEnv_get_value(env, UTILS_RANGE));
  if (node_get_type(n) != CONS) {
    if (!Utils_is_in_range(n, range)) utils_report_out_of_range(env, is_error, n);
    return;
  }
  // Each bad element gets its own report, so one list may give several warnings.
  for (node_ptr l = n; l != nullptr; l = cdr(l)) {
    node_ptr element = car(l);
    if (node_get_type(element) != FAILURE && !utils_in_list(element, range))
      utils_report_out_of_range(env, is_error, element);
  }
}

void Utils_failure_node_check(KorvuEnv_ptr env, node_ptr n) {
  if (n != nullptr && node_get_type(n) == FAILURE)
    ErrorMgr_report_failure_node(node_env_error_mgr(env), n);
}

bool Utils_is_in_range(node_ptr value, node_ptr range) {
  // An empty range admits nothing, not even a null value.
  if (range == nullptr) return false;
  if (value == nullptr || node_get_type(value) != CONS) return utils_in_list(value, range);
  // A list is in range only if all its elements are. FAILURE elements get no exemption here,
  // unlike in Utils_range_check.
  for (node_ptr l = value; l != nullptr; l = cdr(l))
    if (!utils_in_list(car(l), range)) return false;
  return true;
}

bool Utils_check_subrange(node_ptr range) {
  // Equal bounds pass: 3..3 holds one value, while 4..3 is rejected.
  return node_get_int(car(range)) <= node_get_int(cdr(range));
}

bool Utils_check_subrange_not_negative(node_ptr range) {
  // Testing the low bound is enough, since the high one is already known to be no smaller: -1..5
  // fails here though it is a valid subrange.
  return Utils_check_subrange(range) && node_get_int(car(range)) >= 0;
}
