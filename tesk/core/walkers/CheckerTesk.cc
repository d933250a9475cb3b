/*
 * Types the expression kinds of the contract language on behalf of the type checker that owns this
 * walker. The create routine builds a walker for the contract kinds, and the init routine puts
 * this code's check and finalize routines into the base record. A check first looks for a type
 * already stored under the key of the expression and its context, and only then goes by kind. A
 * connection takes the type of its first child, while an iterator has its parts checked and ends
 * in an error type or an internal error.
 */
#include "tesk/core/walkers/CheckerTesk.h"

#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/walkers/CheckerTesk_private.h"

static void checker_tesk_finalize(Object_ptr object, void* dummy);

CheckerTesk_ptr CheckerTesk_create(KorvuEnv_ptr env) {
  CheckerTesk_ptr self = ALLOC(CheckerTesk_TAG, 1);
  checker_tesk_init(self, env, "TESK Type Checker", TESK_NODE_FIRST, TESK_NODE_KINDS_NUM);
  return self;
}

void CheckerTesk_destroy(CheckerTesk_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void checker_tesk_init(CheckerTesk_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num) {
  // The base is set up first and the two routines are replaced afterwards, so the values put here
  // are the ones that stay.
  checker_base_init(CHECKER_BASE(self), env, name, low, num);
  OBJECT(self)->finalize = checker_tesk_finalize;
  CHECKER_BASE(self)->check_expr = checker_tesk_check_expr;
}

void checker_tesk_deinit(CheckerTesk_ptr self) {
  checker_base_deinit(CHECKER_BASE(self));
}

// Runs the chained clean-up while the record still exists, then frees the record itself. A
// subclass chains to the deinit routine and keeps the freeing in its own finalize.
static void checker_tesk_finalize(Object_ptr object, void*) {
  CheckerTesk_ptr self = CHECKER_TESK(object);
  checker_tesk_deinit(self);
  MMfree(self);
}

[[noreturn]] static void not_supported(CheckerBase_ptr self) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)), "%s: not supported type",
                          "checker_tesk_check_expr");
}

static const char* iterator_name(int kind) {
  switch (kind) {
    case TESK_BIG_OR:
      return "BIG_OR";
    case TESK_BIG_AND:
      return "BIG_AND";
    // The caller passes just the three iterator kinds, so what is left here is the count iterator.
    default:
      return "COUNT_ITERATOR";
  }
}

// Iterators are expanded before formulas are typed: one that is still here
// is reported as far as its parts allow and then refused. Ill-typed parts
// have been reported by their own checkers; their error type is the answer.
static SymbType_ptr check_iterator(CheckerBase_ptr self, node_ptr expr, node_ptr context,
                                   node_ptr key) {
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  SymbType_ptr body = checker_base_type_of(self, car(expr), context);
  SymbType_ptr range = checker_base_type_of(self, cdr(expr), context);
  // The body is looked at before the range, so when both are ill-typed the body's error type is
  // stored and returned. Storing it under the key lets a later check of the same expression answer
  // from the memo without a second report.
  if (SymbType_is_error(body)) return tc_set_expression_type(tc, key, body);
  if (SymbType_is_error(range)) return tc_set_expression_type(tc, key, range);

  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  const char* name = iterator_name(node_get_type(expr));
  if (!SymbType_is_boolean(range)) {
    StreamMgr_nprint_error(streams, printer,
                           "In %s expression\n'%N'\nright operand is not Boolean\n", name, expr);
  }
  // The range is a pair with the lower relation on the left and the upper one on the right. Each
  // is tested by itself, so one iterator can give several messages before the stop.
  node_ptr bounds = cdr(expr);
  SymbType_ptr lower = checker_base_type_of(self, car(bounds), context);
  SymbType_ptr upper = checker_base_type_of(self, cdr(bounds), context);
  if (!SymbType_is_boolean(lower)) {
    StreamMgr_nprint_error(streams, printer,
                           "In %s expression\n'%N'\n lower bound is not Boolean\n", name, expr);
  }
  if (!SymbType_is_boolean(upper)) {
    StreamMgr_nprint_error(streams, printer,
                           "In %s expression\n'%N'\n upper bound is not Boolean\n", name, expr);
  }
  not_supported(self);
}

SymbType_ptr checker_tesk_check_expr(CheckerBase_ptr self, node_ptr expr, node_ptr context) {
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  // The context is part of the key because the same expression may have another type in another
  // context.
  node_ptr key = type_checker_key(tc, expr, context);
  SymbType_ptr memo = tc_lookup_expr_type(tc, key);
  if (memo != nullptr) return memo;

  switch (node_get_type(expr)) {
    case TESK_COUNT_ITERATOR:
    case TESK_BIG_OR:
    case TESK_BIG_AND:
      return check_iterator(self, expr, context, key);
    case TESK_CONNECTION:
      return tc_set_expression_type(tc, key, checker_base_type_of(self, car(expr), context));
    default:
      not_supported(self);
  }
}
