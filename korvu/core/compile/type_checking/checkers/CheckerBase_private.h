// The checker record and the routines derived checkers use.
#ifndef KORVU_CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKER_BASE_PRIVATE_H
#define KORVU_CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKER_BASE_PRIVATE_H

#include "korvu/core/compile/type_checking/TypeChecker_private.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"

struct CheckerBase_TAG {
  NodeWalker_TAG __parent__;
  bool (*viol_handler)(CheckerBase_ptr self, int violation, node_ptr expr);
  SymbType_ptr (*check_expr)(CheckerBase_ptr self, node_ptr expr, node_ptr context);
  void (*print_operator)(CheckerBase_ptr self, FILE* output_stream, node_ptr expr);
};

void checker_base_init(CheckerBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num);
void checker_base_deinit(CheckerBase_ptr self);
void checker_base_copy_aux(const CheckerBase_ptr self, CheckerBase_ptr copy);
bool checker_base_manage_violation(CheckerBase_ptr self, int violation, node_ptr expr);
void checker_base_print_operator(CheckerBase_ptr self, FILE* output_stream, node_ptr expr);
void checker_base_print_type(CheckerBase_ptr self, FILE* output_stream, node_ptr expr,
                             node_ptr context);
TypeChecker_ptr checker_base_get_type_checker(CheckerBase_ptr self);
// The type of an operand: checked here when this checker handles its kind,
// else by the whole type checker.
SymbType_ptr checker_base_type_of(CheckerBase_ptr self, node_ptr expr, node_ptr context);
// Opens a violation report: splits a CONTEXT wrapper off the expression and
// prints the type checker's heading. False, with nothing printed, when the
// options make the violation neither an error nor a warning.
bool checker_base_open_report(CheckerBase_ptr self, int violation, node_ptr* expr,
                              node_ptr* context, bool* is_error);
// Prints an operator's text; no text is a kind the checker never reports.
void checker_base_print_operator_text(FILE* output_stream, int kind, const char* text);

#endif
