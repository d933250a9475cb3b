// What checkers and extension layers need of the type checker.
#ifndef KORVU_CORE_COMPILE_TYPE_CHECKING_TYPE_CHECKER_PRIVATE_H
#define KORVU_CORE_COMPILE_TYPE_CHECKING_TYPE_CHECKER_PRIVATE_H

#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/utils/assoc.h"

struct TypeChecker_TAG {
  MasterNodeWalker_TAG __parent__;
  int memoizing_counter;  // 0: memoising is on
  SymbTable_ptr symb_table;
  hash_ptr expression_types;
  bool memoizing_empty;
  MasterNodeWalker_ptr type_in_expr_walkers;
  TypeCheckerDefineLine define_line;
  void* define_line_arg;
  int use_line;  // the line messages name instead of the nodes' (0: none)
};

SymbType_ptr type_checker_check_expression(TypeChecker_ptr self, node_ptr expression,
                                           node_ptr context);
SymbType_ptr tc_lookup_expr_type(TypeChecker_ptr self, node_ptr expression);
SymbType_ptr tc_set_expression_type(TypeChecker_ptr self, node_ptr expression, SymbType_ptr type);
void type_checker_enable_memoizing(TypeChecker_ptr self, bool enabled);
bool type_checker_is_memoizing_enabled(TypeChecker_ptr self);
void type_checker_print_error_message(TypeChecker_ptr self, node_ptr expr, bool is_error);
MasterNodeWalker_ptr type_checker_get_type_in_expr_walkers(TypeChecker_ptr self);
// The key of an expression in a context: CONTEXT(context, expr), or expr.
node_ptr type_checker_key(TypeChecker_ptr self, node_ptr expr, node_ptr context);
// The shared error, warning and silence policy of violation codes: true
// for an error; is_warning tells a warning from a silent acceptance.
bool type_checker_violation_is_error(TypeChecker_ptr self, int code, bool* is_warning);

#endif
