/*
 * Types the extended kinds, reports their type violations and searches expressions for a given
 * type, leaving other kinds to the core operations. The walkers made here are core ones whose
 * function pointers are overwritten, so work reaches the functions below through the type
 * checker's masters. Results are kept per expression and context: a lookup comes first, and a
 * computed result is stored before it is returned. When an operand has a wrong type, the violation
 * is raised on the stored key and comes back to the handler here, which writes the message and
 * says whether it counts as an error.
 */
#include "tabri/core/compile/type_checking/TabriCheckers.h"

#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/compile/type_checking/checkers/CheckerCore.h"
#include "korvu/core/compile/type_checking/checkers/CheckerStatement.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

// The extended walkers claim every core kind up to +oo (272).
constexpr int kFirstCheckedKind = 100;
constexpr int kLastKind = 272;
constexpr int kFirstExprKind = 132;

bool is_at_operator(int kind) {
  return kind == AT_NEXT || kind == AT_LAST;
}

// Violation 4 instead of 3 when the operand's type is one older models
// used where a Boolean or a number is now required.
int operand_violation(SymbType_ptr operand) {
  return SymbType_is_back_comp(operand) ? TC_VIOLATION_TYPE_BACK_COMP : TC_VIOLATION_TYPE_MANDATORY;
}

// The floor of an infinite-precision operand is an integer. Any other operand type is a violation;
// when that is tolerated, the operand's own type is the result, so checking can go on.
SymbType_ptr check_floor(CheckerBase_ptr self, node_ptr key, node_ptr e, node_ptr context) {
  KorvuEnv_ptr env = node_env_of(self);
  SymbType_ptr error = SymbTablePkg_error_type(env);
  SymbType_ptr t = checker_base_type_of(self, car(e), context);
  // An operand that is already in error passes the error up without raising a second violation for
  // the same cause.
  if (SymbType_is_error(t)) return error;
  if (SymbType_is_infinite_precision(t)) return SymbTablePkg_integer_type(env);
  return checker_base_manage_violation(self, operand_violation(t), key) ? error : t;
}

// e @F~ c and e @O~ c: the value of e at the next (last) point where c
// holds, so c must be Boolean and the result has e's type.
SymbType_ptr check_at(CheckerBase_ptr self, node_ptr key, node_ptr e, node_ptr context) {
  SymbType_ptr error = SymbTablePkg_error_type(node_env_of(self));
  SymbType_ptr left = checker_base_type_of(self, car(e), context);
  SymbType_ptr right = checker_base_type_of(self, cdr(e), context);
  // Both operands are typed before this test, so errors inside the condition are reported even
  // when the left side has failed.
  if (SymbType_is_error(left) || SymbType_is_error(right)) return error;
  if (SymbType_is_boolean(right)) return left;
  return checker_base_manage_violation(self, operand_violation(right), key) ? error : left;
}

}  // namespace

// The kinds listed in the switch are typed here; the default branch returns at once and leaves the
// memo to the core operation. A new extended kind needs both a case in the switch and a branch in
// the chain below, otherwise it would end up in the last branch and be typed as real.
SymbType_ptr tabri_check_expr(CheckerBase_ptr self, node_ptr e, node_ptr context) {
  const int kind = node_get_type(e);
  switch (kind) {
    case INT:
    case REAL:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case FLOOR:
    case AT_NEXT:
    case AT_LAST:
      break;
    default:
      // Function applications are typed by the core rule, which already
      // resolves parameters and defines and checks the arguments in order.
      return checker_core_check_expr(self, e, context);
  }
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  // The key joins the expression with its context, since the same text can have different types in
  // different contexts. It is also what the violation is raised on, which is why the handler has
  // to unwrap a CONTEXT node.
  node_ptr key = type_checker_key(tc, e, context);
  if (SymbType_ptr memo = tc_lookup_expr_type(tc, key)) return memo;
  KorvuEnv_ptr env = node_env_of(self);
  SymbType_ptr t;
  if (kind == INT) {
    t = SymbTablePkg_integer_type(env);
  } else if (kind == FLOOR) {
    t = check_floor(self, key, e, context);
  } else if (is_at_operator(kind)) {
    t = check_at(self, key, e, context);
  } else {
    t = SymbTablePkg_real_type(env);
  }
  return tc_set_expression_type(tc, key, t);
}

void tabri_print_operator(CheckerBase_ptr self, FILE* out, node_ptr expr) {
  switch (node_get_type(expr)) {
    case AT_NEXT:
      fputs("@F~", out);
      return;
    case AT_LAST:
      fputs("@O~", out);
      return;
    default:
      checker_core_print_operator(self, out, expr);
  }
}

// Only the operand codes on @F~, @O~ and applications are worded here. A floor violation goes to
// the core handler, although it is raised in this code.
bool tabri_viol_handler(CheckerBase_ptr self, int code, node_ptr expr) {
  node_ptr e = node_get_type(expr) == CONTEXT ? cdr(expr) : expr;
  const int kind = node_get_type(e);
  const bool operand_code = code == TC_VIOLATION_TYPE_MANDATORY ||
                            code == TC_VIOLATION_TYPE_BACK_COMP ||
                            code == TC_VIOLATION_TYPE_WARNING;
  if (!operand_code || (!is_at_operator(kind) && kind != NFUNCTION)) {
    return checker_core_viol_handler(self, code, expr);
  }
  node_ptr context;
  bool is_error;
  // A false result ends the handling without a message and without an error. Otherwise the call
  // fills in the expression, the context and whether the violation is an error.
  if (!checker_base_open_report(self, code, &expr, &context, &is_error)) return false;
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* err = StreamMgr_get_error_stream(streams);
  if (kind == NFUNCTION) {
    // The application of something that is not a function; it names the
    // application and its callee.
    StreamMgr_nprint_error(streams, node_env_wff_printer(env),
                           "illegal function call '%N': '%N' is not a function\n", expr, car(expr));
    fflush(err);
    return is_error;
  }
  fputs(is_error ? "illegal " : "potentially incorrect ", err);
  fputs("operand types of \"", err);
  // The call goes through the pointer and not straight to tabri_print_operator, so that a derived
  // checker can print its own operators in this message.
  self->print_operator(self, err, expr);
  fputs("\" : ", err);
  checker_base_print_type(self, err, car(expr), context);
  if (cdr(expr) != nullptr) {
    fputs(" and ", err);
    checker_base_print_type(self, err, cdr(expr), context);
  }
  fputs("\n", err);
  fflush(err);
  return is_error;
}

// ---------------------------------------------------------------------------
// Type in expression

node_ptr tabri_find_type_in_expr(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                                 SymbType_ptr type) {
  // The recursion may meet empty operands, and an empty expression contains no type.
  if (expr == nullptr) return nullptr;
  const int kind = node_get_type(expr);
  if (kind != NFUNCTION && kind != FLOOR && !is_at_operator(kind) && kind != PLUS_INFINITY) {
    return type_in_expr_core_find(self, expr, context, type);
  }
  node_ptr found;
  // The lookup answers with a flag apart from the result, because a remembered null is a valid
  // answer: the type was searched for and does not occur.
  if (type_in_expr_core_lookup(self, expr, context, type, &found)) return found;
  TypeChecker_ptr tc = type_in_expr_base_get_type_checker(self);
  // Subexpressions go back through the type checker, not to this function, so that each is handled
  // by the walker registered for its kind.
  auto search = [&](node_ptr sub) { return TypeChecker_find_type_in_expr(tc, sub, context, type); };
  // Types are compared by pointer. The whole expression is tried before its parts, so the
  // outermost match on a path is the one returned.
  if (type_checker_check_expression(tc, expr, context) == type) {
    found = expr;
  } else if (kind == NFUNCTION) {
    found = nullptr;
    // The arguments are a list linked through cdr, searched from left to right up to the first
    // match. The callee in car(expr) is not searched.
    for (node_ptr args = cdr(expr); args != nullptr && found == nullptr; args = cdr(args)) {
      found = search(car(args));
    }
  } else if (kind == FLOOR) {
    found = search(car(expr));
  } else if (is_at_operator(kind)) {
    found = search(car(expr));
    if (found == nullptr) found = search(cdr(expr));
  } else {
    found = nullptr;
  }
  return type_in_expr_core_remember(self, expr, context, found);
}

CheckerBase_ptr TabriCheckerExpr_create(KorvuEnv_ptr env) {
  CheckerBase_ptr self = ALLOC(CheckerBase_TAG, 1);
  // The core initialiser sets up every operation, so the three pointers must be replaced after it.
  // The last argument is a number of kinds, not a last kind: 272 - 132 + 1 = 141.
  checker_core_init(self, env, "Tabri expr SMV Type Checker", kFirstExprKind,
                    kLastKind - kFirstExprKind + 1);
  self->check_expr = tabri_check_expr;
  self->viol_handler = tabri_viol_handler;
  self->print_operator = tabri_print_operator;
  return self;
}

CheckerBase_ptr TabriCheckerStatement_create(KorvuEnv_ptr env) {
  return CheckerStatement_create_named(env, "Tabri statement SMV Type Checker");
}

TypeInExprBase_ptr TabriTypeInExpr_create(TypeChecker_ptr tc) {
  // This walker starts lower than the expression checker and covers 272 - 100 + 1 = 173 kinds.
  TypeInExprBase_ptr self = TypeInExprCore_create_named(tc, "Tabri Type In Expr", kFirstCheckedKind,
                                                        kLastKind - kFirstCheckedKind + 1);
  self->find_type_in_expr = tabri_find_type_in_expr;
  return self;
}

void TabriCheckerPkg_register_walkers(TypeChecker_ptr tc) {
  KorvuEnv_ptr env = node_env_of(tc);
  CheckerBase_ptr expr = TabriCheckerExpr_create(env);
  CheckerBase_ptr statement = TabriCheckerStatement_create(env);
  MasterNodeWalker_ptr master = MASTER_NODE_WALKER(tc);
  // Each core walker is removed by its name before its replacement goes in, so the master does not
  // hold two walkers for the same role. The names must match those the core walkers were created
  // with.
  tabri_unregister(master, "Core SMV Type Checker");
  tabri_register(master, NODE_WALKER(expr));
  tabri_unregister(master, "Statements SMV Type Checker");
  tabri_register(master, NODE_WALKER(statement));
}

void TabriTypeInExprWalkerPkg_register_walkers(TypeChecker_ptr tc) {
  TypeInExprBase_ptr walker = TabriTypeInExpr_create(tc);
  // These walkers sit in a master of their own inside the type checker, not in the one that holds
  // the checkers.
  MasterNodeWalker_ptr master = type_checker_get_type_in_expr_walkers(tc);
  tabri_unregister(master, "Type In Expr Core");
  tabri_register(master, NODE_WALKER(walker));
}

void TabriCheckerPkg_init(KorvuEnv_ptr env) {
  TabriCheckerPkg_register_walkers(TYPE_CHECKER(tabri_type_checker(env)));
}

void TabriCheckerPkg_quit(KorvuEnv_ptr) {}

void TabriTypeInExprWalkerPkg_init(KorvuEnv_ptr env) {
  TabriTypeInExprWalkerPkg_register_walkers(TYPE_CHECKER(tabri_type_checker(env)));
}

void TabriTypeInExprWalkerPkg_quit(KorvuEnv_ptr) {}

void TabriTypeCheckingPkg_init(KorvuEnv_ptr env) {
  TabriCheckerPkg_init(env);
  TabriTypeInExprWalkerPkg_init(env);
}

void TabriTypeCheckingPkg_quit(KorvuEnv_ptr env) {
  // The parts are closed in the reverse of the order in which they were opened.
  TabriTypeInExprWalkerPkg_quit(env);
  TabriCheckerPkg_quit(env);
}
