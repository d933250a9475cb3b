// The checker protocol.

#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"

#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// The three defaults installed by checker_base_init stand for abstract methods: calling one that a
// checker has not replaced ends in an internal error that names the method. A checker must
// therefore set viol_handler, check_expr and print_operator after its base initialisation.
static bool checker_base_viol_handler(CheckerBase_ptr self, int, node_ptr) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "CheckerBase: Pure virtual method viol_handler not implemented\n");
}

static SymbType_ptr checker_base_check_expr(CheckerBase_ptr self, node_ptr, node_ptr) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "CheckerBase: Pure virtual method check_expression not implemented\n");
}

static void checker_base_print_operator_abstract(CheckerBase_ptr self, FILE*, node_ptr) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "CheckerBase: Pure virtual method print_operator not implemented\n");
}

// Releases the walker part first and then the record itself, so this also suits checkers that add
// no fields of their own to CheckerBase_TAG.
static void checker_base_finalize(Object_ptr object, void*) {
  checker_base_deinit(CHECKER_BASE(object));
  MMfree(object);
}

// The new record is raw memory until checker_base_copy_aux has filled both the walker part and the
// three method pointers.
static Object_ptr checker_base_copy(const Object_ptr object) {
  CheckerBase_ptr copy = ALLOC(CheckerBase_TAG, 1);
  checker_base_copy_aux(CHECKER_BASE(object), copy);
  return OBJECT(copy);
}

CheckerBase_ptr CheckerBase_create(KorvuEnv_ptr env, const char* name, int low, size_t num) {
  CheckerBase_ptr self = ALLOC(CheckerBase_TAG, 1);
  checker_base_init(self, env, name, low, num);
  return self;
}

void CheckerBase_destroy(CheckerBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void checker_base_init(CheckerBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num) {
  node_walker_init(NODE_WALKER(self), env, name, low, num, false);
  // Set after node_walker_init, so that these two win over whatever the walker installs and
  // destruction reaches checker_base_finalize.
  OBJECT(self)->finalize = checker_base_finalize;
  OBJECT(self)->copy = checker_base_copy;
  self->viol_handler = checker_base_viol_handler;
  self->check_expr = checker_base_check_expr;
  self->print_operator = checker_base_print_operator_abstract;
}

void checker_base_deinit(CheckerBase_ptr self) {
  node_walker_deinit(NODE_WALKER(self));
}

// A field added to CheckerBase_TAG has to be copied here too, or copies of a checker would carry
// an uninitialised value.
void checker_base_copy_aux(const CheckerBase_ptr self, CheckerBase_ptr copy) {
  node_walker_copy_aux(NODE_WALKER(self), NODE_WALKER(copy));
  copy->viol_handler = self->viol_handler;
  copy->check_expr = self->check_expr;
  copy->print_operator = self->print_operator;
}

SymbType_ptr CheckerBase_check_expr(CheckerBase_ptr self, node_ptr expr, node_ptr context) {
  return self->check_expr(self, expr, context);
}

bool checker_base_manage_violation(CheckerBase_ptr self, int violation, node_ptr expr) {
  return self->viol_handler(self, violation, expr);
}

void checker_base_print_operator(CheckerBase_ptr self, FILE* output_stream, node_ptr expr) {
  self->print_operator(self, output_stream, expr);
}

// The cast is unchecked: the walker must already belong to a type checker. It works because
// TypeChecker_TAG begins with its master walker.
TypeChecker_ptr checker_base_get_type_checker(CheckerBase_ptr self) {
  return TYPE_CHECKER(NODE_WALKER(self)->master);
}

SymbType_ptr checker_base_type_of(CheckerBase_ptr self, node_ptr expr, node_ptr context) {
  // Operand checks recurse through this function, so the stack depth is tested here, once per
  // level of nesting.
  StackDepth_check(node_env_of(self));
  // A kind in this checker's own range skips the dispatch of the master walker. A null expression
  // goes to the type checker, since there is no node whose kind could be tested.
  if (expr != nullptr && NodeWalker_can_handle(NODE_WALKER(self), expr)) {
    return self->check_expr(self, expr, context);
  }
  return type_checker_check_expression(checker_base_get_type_checker(self), expr, context);
}

bool checker_base_open_report(CheckerBase_ptr self, int violation, node_ptr* expr,
                              node_ptr* context, bool* is_error) {
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  *context = nullptr;
  // For the key CONTEXT(m, a + b) the caller gets m as context and a + b as expression; without a
  // wrapper the context stays null.
  if (node_get_type(*expr) == CONTEXT) {
    *context = car(*expr);
    *expr = cdr(*expr);
  }
  bool is_warning = false;
  *is_error = type_checker_violation_is_error(tc, violation, &is_warning);
  if (!*is_error && !is_warning) return false;
  type_checker_print_error_message(tc, *expr, *is_error);
  return true;
}

void checker_base_print_operator_text(FILE* output_stream, int kind, const char* text) {
  if (text == nullptr) {
    // The kind is printed before the stop, as it is the only clue to which operator lacks a text.
    fprintf(stdout, "\n%d\n", kind);
    UTIL_REACHED_INVALID_CODE();
  }
  fputs(text, output_stream);
}

void checker_base_print_type(CheckerBase_ptr self, FILE* output_stream, node_ptr expr,
                             node_ptr context) {
  KorvuEnv_ptr env = node_env_of(self);
  SymbType_ptr type =
      TypeChecker_get_expression_type(checker_base_get_type_checker(self), expr, context);
  if (type == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "check_base_print_type: the type checker was not able \nto "
                            "retrieve the given expression type");
  }
  SymbType_print(type, node_env_wff_printer(env), output_stream);
}
