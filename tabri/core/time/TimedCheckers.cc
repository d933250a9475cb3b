/*
 * Teaches the environment's type checker the timed operators: clocks, time, time_until,
 * time_since, X~ and Y~, plus interval-bounded temporal operators and mod over clocks. The
 * expression checker picks out those kinds, works out their type from their operands and the time
 * domain, and hands every other kind to the Tabri functions. A failed check goes through the
 * violation handler, whose answer decides between the error type and carrying on. A second walker
 * searches an expression for a part of a given type. The init functions put these walkers in the
 * place of the Tabri ones, which are found by name, so the type checker must already exist.
 */
#include "tabri/core/time/TimedCheckers.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/compile/type_checking/checkers/CheckerCore.h"
#include "korvu/core/compile/type_checking/checkers/CheckerStatement.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/compile/type_checking/TabriCheckers.h"
#include "tabri/core/utils/tabriWalkers.h"
#include "tabri/core/time/timeUtils.h"

namespace {

// Both ends of a kind range are included, so a walker's size is last minus first plus one: 272 -
// 100 + 1 = 173 kinds for the type search, and 272 - 132 + 1 = 141 for expressions.
constexpr int kFirstKind = 100;
constexpr int kLastKind = 272;
constexpr int kFirstExprKind = 132;

int operand_violation(SymbType_ptr t) {
  return SymbType_is_back_comp(t) ? TC_VIOLATION_TYPE_BACK_COMP : TC_VIOLATION_TYPE_MANDATORY;
}

bool is_timed_temporal(int kind) {
  return kind == G || kind == F || kind == H || kind == O || kind == BOUNDED_S || kind == BOUNDED_U;
}

// A bound of a time interval: a number of the domain's kind that no state,
// input or next value can change (frozen variables are constants in time).
bool bound_ok(CheckerBase_ptr self, node_ptr bound, bool discrete) {
  KorvuEnv_ptr env = node_env_of(self);
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  // Infinity is given the integer type so that it passes the test below in a discrete and in a
  // dense domain alike; it returns before the dependency lookup, having nothing to depend on.
  SymbType_ptr t = node_get_type(bound) == PLUS_INFINITY
                       ? SymbTablePkg_integer_type(env)
                       : checker_base_type_of(self, bound, nullptr);
  if (SymbType_is_error(t)) return false;
  // A discrete domain takes integer bounds only; otherwise a real bound is accepted as well.
  if (discrete ? !SymbType_is_integer(t) : !(SymbType_is_integer(t) || SymbType_is_real(t))) {
    return false;
  }
  if (node_get_type(bound) == PLUS_INFINITY) return true;
  // A bound that mentions a function is refused too. The set is released only after its emptiness
  // has been read.
  Set_t deps =
      Formula_GetDependenciesByType(TypeChecker_get_symb_table(tc), bound, nullptr,
                                    DEPENDENCY_FILTER_CURRENT | DEPENDENCY_FILTER_NEXT |
                                        DEPENDENCY_FILTER_INPUT | DEPENDENCY_FILTER_FUNCTION,
                                    false);
  const bool constant = Set_IsEmpty(deps);
  Set_ReleaseSet(deps);
  return constant;
}

SymbType_ptr check_temporal(CheckerBase_ptr self, node_ptr e, node_ptr context, node_ptr key,
                            int domain) {
  SymbType_ptr error = SymbTablePkg_error_type(node_env_of(self));
  SymbType_ptr t = checker_base_type_of(self, car(e), context);
  if (SymbType_is_error(t)) return error;
  node_ptr range = cdr(e);
  // Without a TWODOTS range the operator has no bounds to check, and only its operand matters.
  if (range != nullptr && node_get_type(range) == TWODOTS) {
    const bool ok =
        bound_ok(self, car(range), domain == 2) && bound_ok(self, cdr(range), domain == 2);
    // One violation covers the whole range, even when both bounds are bad. If the handler does not
    // count it as an error, checking goes on with the operand.
    if (!ok && checker_base_manage_violation(self, TC_VIOLATION_INVALID_RANGE, key)) return error;
  }
  if (SymbType_is_boolean(t)) return t;
  return checker_base_manage_violation(self, operand_violation(t), key) ? error : t;
}

// Types are compared by pointer, so two words must share the very same type object. In domain 2 a
// clock may also be mixed with an integer, and the result is the integer type whichever side the
// clock is on: clock mod 3 returns r, 3 mod clock returns l. Two clocks are a violation.
SymbType_ptr check_mod(CheckerBase_ptr self, node_ptr e, node_ptr context, node_ptr key,
                       int domain) {
  SymbType_ptr error = SymbTablePkg_error_type(node_env_of(self));
  SymbType_ptr l = checker_base_type_of(self, car(e), context);
  SymbType_ptr r = checker_base_type_of(self, cdr(e), context);
  if (SymbType_is_error(l) || SymbType_is_error(r)) return error;
  if (l == r && (SymbType_is_word(l) || SymbType_is_integer(l))) return l;
  if (domain == 2) {
    if (SymbType_is_integer(l) && SymbType_is_clock(r)) return l;
    if (SymbType_is_clock(l) && SymbType_is_integer(r)) return r;
  }
  const int code = SymbType_is_back_comp(l) && SymbType_is_back_comp(r)
                       ? TC_VIOLATION_TYPE_BACK_COMP
                       : TC_VIOLATION_TYPE_MANDATORY;
  return checker_base_manage_violation(self, code, key) ? error : l;
}

// Looks at the node itself only, not at its subexpressions.
bool has_clock(node_ptr e) {
  return node_get_type(e) == CLOCK || node_get_type(e) == TIME;
}

SymbType_ptr timed_checker_expr_check_expr(CheckerBase_ptr self, node_ptr e, node_ptr context) {
  const int kind = node_get_type(e);
  KorvuEnv_ptr env = node_env_of(self);
  const int domain = time_domain_of(env);
  // In domain 1 mod and the temporal operators keep their Tabri rules, while the purely timed
  // kinds still come here so that the untimed violation can be raised.
  const bool timed_kind = kind == CLOCK || kind == TIME || kind == TIME_UNTIL ||
                          kind == TIME_SINCE || kind == X_TILDE || kind == Y_TILDE ||
                          ((kind == MOD || is_timed_temporal(kind)) && domain != 1);
  if (!timed_kind) return tabri_check_expr(self, e, context);
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  node_ptr key = type_checker_key(tc, e, context);
  // A type found earlier is returned as it is, so its violations are not reported a second time.
  if (SymbType_ptr memo = tc_lookup_expr_type(tc, key)) return memo;
  SymbType_ptr error = SymbTablePkg_error_type(env);
  SymbType_ptr result;
  if (has_clock(e)) {
    result = SymbTablePkg_clock_type(env);
  } else if (kind == MOD) {
    result = check_mod(self, e, context, key, domain);
  } else if (is_timed_temporal(kind)) {
    result = check_temporal(self, e, context, key, domain);
  } else {
    SymbType_ptr t = checker_base_type_of(self, car(e), context);
    if (SymbType_is_error(t)) return error;
    // Reported again at every check: an untimed model has no type for it.
    if (domain == 1 && checker_base_manage_violation(self, TIMED_VIOLATION_UNTIMED, key)) {
      return error;
    }
    const bool time_at = kind == TIME_UNTIL || kind == TIME_SINCE;
    // time_until and time_since turn a Boolean operand into a clock value, while X~ and Y~ keep
    // the operand's type: for a Boolean p, time_until(p) is a clock and X~ p is Boolean. A
    // tolerated violation still yields this type.
    SymbType_ptr good = time_at ? SymbTablePkg_clock_type(env) : t;
    if (SymbType_is_boolean(t)) {
      result = good;
    } else {
      result = checker_base_manage_violation(self, operand_violation(t), key) ? error : good;
    }
  }
  return tc_set_expression_type(tc, key, result);
}

// Null means the kind has no timed spelling. The violation handler relies on this too, to decide
// which operand errors it reports itself, so adding a kind here changes both printing and
// reporting.
const char* operator_text(int kind) {
  switch (kind) {
    case CLOCK:
      return "(CLOCK)";
    case TIME:
      return "(TIME)";
    case TIME_UNTIL:
      return "time_until";
    case TIME_SINCE:
      return "time_since";
    case X_TILDE:
      return "X~";
    case Y_TILDE:
      return "Y~";
    default:
      return nullptr;
  }
}

void timed_checker_expr_print_operator(CheckerBase_ptr self, FILE* out, node_ptr e) {
  const char* text = operator_text(node_get_type(e));
  if (text == nullptr) {
    tabri_print_operator(self, out, e);
  } else {
    fputs(text, out);
  }
}

// Returns true when the violation counts as an error, which makes the caller produce the error
// type. A CONTEXT wrapper is peeled off first, only to learn the operator's kind. Range violations
// and the operand errors of mod and the temporal operators go on to the Tabri handler.
bool timed_checker_expr_viol_handler(CheckerBase_ptr self, int code, node_ptr expr) {
  node_ptr e = node_get_type(expr) == CONTEXT ? cdr(expr) : expr;
  const int kind = node_get_type(e);
  const bool operand_code = code == TC_VIOLATION_TYPE_MANDATORY ||
                            code == TC_VIOLATION_TYPE_BACK_COMP ||
                            code == TC_VIOLATION_TYPE_WARNING;
  const bool timed_code = code == TIMED_VIOLATION_UNTIMED || code == TIMED_VIOLATION_TIME_AT;
  if (!timed_code && (!operand_code || operator_text(kind) == nullptr)) {
    return tabri_viol_handler(self, code, expr);
  }
  node_ptr context;
  bool is_error;
  // The untimed-model violation is always an error; the open report asks
  // the options only about the type checker's own kinds.
  if (timed_code) {
    node_ptr inner = expr;
    // When no report is opened nothing is printed and the violation is tolerated.
    if (!checker_base_open_report(self, TC_VIOLATION_TYPE_MANDATORY, &inner, &context, &is_error)) {
      return false;
    }
    expr = inner;
  } else if (!checker_base_open_report(self, code, &expr, &context, &is_error)) {
    return false;
  }
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* err = StreamMgr_get_error_stream(streams);
  auto* wff = node_env_wff_printer(env);
  if (code == TIMED_VIOLATION_UNTIMED) {
    StreamMgr_nprint_error(streams, wff, "illegal expression in untimed model: '%N'\n", expr);
  } else if (code == TIMED_VIOLATION_TIME_AT) {
    StreamMgr_nprint_error(streams, wff, "invalid usage of `time_until`, `time_since` in '%N'\n",
                           expr);
  } else {
    fputs(is_error ? "illegal " : "potentially incorrect ", err);
    if (kind == CLOCK || kind == TIME) {
      StreamMgr_nprint_error(streams, node_env_sexp_printer(env), "%N\n", expr);
    } else {
      // The message is built in pieces, for example: illegal operand type of "time_until" :
      // followed by the type of the first operand.
      fputs(kind == TIME_UNTIL || kind == TIME_SINCE ? "operand type of \"" : "operand types of \"",
            err);
      self->print_operator(self, err, expr);
      fputs("\" : ", err);
      checker_base_print_type(self, err, car(expr), context);
      fputs("\n", err);
    }
  }
  fflush(err);
  return is_error;
}

// Returns the expression itself when it has the wanted type, otherwise a match inside the operand,
// or null. X~ and Y~ are left to the Tabri search.
node_ptr timed_find_type_in_expr(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                                 SymbType_ptr type) {
  if (expr == nullptr) return nullptr;
  const int kind = node_get_type(expr);
  if (kind != CLOCK && kind != TIME && kind != TIME_UNTIL && kind != TIME_SINCE) {
    return tabri_find_type_in_expr(self, expr, context, type);
  }
  node_ptr found;
  // The lookup reports a hit separately from the value, so a remembered null result is told apart
  // from an expression not yet searched.
  if (type_in_expr_core_lookup(self, expr, context, type, &found)) return found;
  TypeChecker_ptr tc = type_in_expr_base_get_type_checker(self);
  if (type_checker_check_expression(tc, expr, context) == type) {
    found = expr;
  } else if (kind == TIME_UNTIL || kind == TIME_SINCE) {
    // The search restarts from the type checker, not from this walker, because the operand can be
    // of any kind.
    found = TypeChecker_find_type_in_expr(tc, car(expr), context, type);
  } else {
    found = nullptr;
  }
  return type_in_expr_core_remember(self, expr, context, found);
}

}  // namespace

CheckerBase_ptr TimedCheckerExpr_create(KorvuEnv_ptr env) {
  CheckerBase_ptr self = ALLOC(CheckerBase_TAG, 1);
  checker_core_init(self, env, "Timed expr SMV Type Checker", kFirstExprKind,
                    kLastKind - kFirstExprKind + 1);
  // The hooks are set after the core set-up so that the timed versions are the ones left in place.
  self->check_expr = timed_checker_expr_check_expr;
  self->viol_handler = timed_checker_expr_viol_handler;
  self->print_operator = timed_checker_expr_print_operator;
  return self;
}

// Statements have no timed rules of their own; only the walker's name differs from the plain
// statement checker.
CheckerBase_ptr TimedCheckerStatement_create(KorvuEnv_ptr env) {
  return CheckerStatement_create_named(env, "Timed statement SMV Type Checker");
}

TypeInExprBase_ptr TimedTypeInExpr_create(TypeChecker_ptr tc) {
  TypeInExprBase_ptr self =
      TypeInExprCore_create_named(tc, "Timed Type In Expr", kFirstKind, kLastKind - kFirstKind + 1);
  self->find_type_in_expr = timed_find_type_in_expr;
  return self;
}

// The strings must match the names of the Tabri walkers being replaced. The result is true in
// every case.
bool TimedCheckerPkg_register_walkers(TypeChecker_ptr tc) {
  KorvuEnv_ptr env = node_env_of(tc);
  MasterNodeWalker_ptr master = MASTER_NODE_WALKER(tc);
  tabri_replace(master, "Tabri expr SMV Type Checker", NODE_WALKER(TimedCheckerExpr_create(env)));
  tabri_replace(master, "Tabri statement SMV Type Checker",
                NODE_WALKER(TimedCheckerStatement_create(env)));
  return true;
}

// The type search walkers hang on a master of their own, held by the type checker, and not on the
// checker itself.
void TimedTypeInExprWalkerPkg_register_walkers(TypeChecker_ptr tc) {
  MasterNodeWalker_ptr master = type_checker_get_type_in_expr_walkers(tc);
  tabri_replace(master, "Tabri Type In Expr", NODE_WALKER(TimedTypeInExpr_create(tc)));
}

void TimedCheckerPkg_init(KorvuEnv_ptr env) {
  TimedCheckerPkg_register_walkers(TYPE_CHECKER(tabri_type_checker(env)));
}

void TimedTypeInExprWalkerPkg_init(KorvuEnv_ptr env) {
  TimedTypeInExprWalkerPkg_register_walkers(TYPE_CHECKER(tabri_type_checker(env)));
}

void TimedTypeCheckingPkg_init(KorvuEnv_ptr env) {
  TimedCheckerPkg_init(env);
  TimedTypeInExprWalkerPkg_init(env);
}

// Does nothing: the walkers put in by the init function are not taken out here.
void TimedTypeCheckingPkg_quit(KorvuEnv_ptr) {}
