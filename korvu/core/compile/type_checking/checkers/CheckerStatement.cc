// Typing of the statements that wrap model sections and specifications.

#include "korvu/core/compile/type_checking/checkers/CheckerStatement.h"

#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/compile/type_checking/checkers/CheckerCore.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Types each statement node by typing its body, applies the rule for that kind of statement, and
// prints the message when the rule is broken. A check first looks for a memoised type, then asks
// the base for the type of the left child and records the outcome under the same key. A broken
// rule goes through checker_base_manage_violation, whose answer decides between the error type and
// going on. The constructor installs the functions below as the object's methods, and the only
// state added to the base is a flag for ATTIME bodies.
struct CheckerStatement_TAG {
  CheckerBase_TAG __parent__;
  // True while the body of an ATTIME is being checked, so that another ATTIME met in there can be
  // recognised as nested.
  bool inside_attime;
};
typedef CheckerStatement_TAG* CheckerStatement_ptr;

// A new statement kind needs a case here, one in statement_text and one in the inner switch of the
// violation handler.
static SymbType_ptr checker_statement_check_expr(CheckerBase_ptr base, node_ptr s,
                                                 node_ptr context) {
  CheckerStatement_ptr self = reinterpret_cast<CheckerStatement_ptr>(base);
  TypeChecker_ptr tc = checker_base_get_type_checker(base);
  KorvuEnv_ptr env = node_env_of(base);
  SymbType_ptr error = SymbTablePkg_error_type(env);
  node_ptr key = type_checker_key(tc, s, context);
  SymbType_ptr memo = tc_lookup_expr_type(tc, key);
  if (memo != nullptr) return memo;
  const int kind = node_get_type(s);
  node_ptr e = car(s);
  SymbType_ptr result;
  switch (kind) {
    case TRANS:
    case INIT:
    case INVAR:
    case FAIRNESS:
    case JUSTICE:
    case COMPASSION:
    case SPEC:
    case LTLSPEC:
    case PSLSPEC:
    case INVARSPEC:
    case ISA:
    case CONSTRAINT:
    case MODULE:
    case PROCESS:
    case MODTYPE:
    case LAMBDA:
    case COMPUTE:
    // URGENT constraints arrive here once the clock test has passed: they
    // are Boolean conditions like INVAR, not a case to stop the program on.
    case URGENT: {
      // Only COMPUTE hands its context down; the other bodies in this group are typed with a null
      // context, even when the statement itself came with one.
      SymbType_ptr t = checker_base_type_of(base, e, kind == COMPUTE ? context : nullptr);
      if (SymbType_is_error(t) || SymbType_is_boolean(t) || SymbType_is_statement(t)) {
        result = t;
        break;
      }
      // The body has a usable type that is neither boolean nor statement. When the violation
      // counts as an error the statement gets the error type; otherwise it keeps the body's own
      // type t and checking goes on.
      const int code =
          SymbType_is_back_comp(t) ? TC_VIOLATION_TYPE_BACK_COMP : TC_VIOLATION_TYPE_MANDATORY;
      result = checker_base_manage_violation(base, code, key) ? error : t;
      break;
    }
    case ASSIGN:
    case DEFINE:
      result = checker_base_type_of(base, e, nullptr);
      break;
    case ATTIME: {
      // The violation is raised only when the flag is set, since && stops early. If it is
      // tolerated, control falls to the number test; if not, the body is never typed.
      if (self->inside_attime &&
          checker_base_manage_violation(base, TC_VIOLATION_ATTIME_NESTED, key)) {
        result = error;
        break;
      }
      // The time is the right child and must be a NUMBER node. A missing child is tested first
      // because node_get_type would otherwise be applied to null.
      if ((cdr(s) == nullptr || node_get_type(cdr(s)) != NUMBER) &&
          checker_base_manage_violation(base, TC_VIOLATION_ATTIME_NUM_REQ, key)) {
        result = error;
        break;
      }
      // The flag has to be set before the body is typed, since that call may come back into this
      // function for an inner ATTIME.
      self->inside_attime = true;
      result = checker_base_type_of(base, e, context);
      self->inside_attime = false;
      break;
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  // Error results are recorded too, so a repeated check of the same key ends at the lookup above
  // instead of raising the violation again.
  return tc_set_expression_type(tc, key, result);
}

// Some texts bring their own newline and opening parenthesis, so callers should not add them. A
// kind that is not listed gives null.
static const char* statement_text(int kind) {
  switch (kind) {
    case TRANS:
      return "TRANS";
    case INIT:
      return "INIT";
    case INVAR:
      return "INVAR";
    case ASSIGN:
      return "ASSIGN";
    case FAIRNESS:
      return "FAIRNESS";
    case JUSTICE:
      return "JUSTICE";
    case COMPASSION:
      return "COMPASSION";
    case SPEC:
      return "SPEC";
    case LTLSPEC:
      return "LTLSPEC";
    case PSLSPEC:
      return "PSLSPEC";
    case INVARSPEC:
      return "INVARSPEC";
    case COMPUTE:
      return "COMPUTE";
    case DEFINE:
      return "\n(DEFINE ";
    case ISA:
      return "\n(ISA ";
    case CONSTRAINT:
      return "\nCONSTRAINT ";
    case MODULE:
      return "\n(MODULE ";
    case PROCESS:
      return "'running'";
    case MODTYPE:
      return "\n(MODTYPE ";
    case LAMBDA:
      return "\n(LAMBDA ";
    case URGENT:
      return "URGENT";
    case ATTIME:
      return "\nATTIME ";
    default:
      return nullptr;
  }
}

static void checker_statement_print_operator(CheckerBase_ptr, FILE* out, node_ptr expr) {
  const int kind = node_get_type(expr);
  checker_base_print_operator_text(out, kind, statement_text(kind));
}

// Returns whether the violation is an error, or false when the report is not opened.
static bool checker_statement_viol_handler(CheckerBase_ptr self, int code, node_ptr expr) {
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* err = StreamMgr_get_error_stream(streams);
  node_ptr context;
  bool is_error;
  // context and is_error have no value until this call succeeds, so nothing may read them earlier.
  if (!checker_base_open_report(self, code, &expr, &context, &is_error)) return false;
  MasterPrinter_ptr sexp = node_env_sexp_printer(env);
  switch (code) {
    case TC_VIOLATION_TYPE_MANDATORY:
    case TC_VIOLATION_TYPE_BACK_COMP:
    case TC_VIOLATION_TYPE_WARNING:
      // The message is built in pieces: for an INVAR that is an error, "illegal ", "type of ", the
      // operator, " expression : " and then the type of the body.
      fputs(is_error ? "illegal " : "potentially incorrect ", err);
      switch (node_get_type(expr)) {
        case TRANS:
        case INIT:
        case INVAR:
        case FAIRNESS:
        case JUSTICE:
        case COMPASSION:
        case SPEC:
        case LTLSPEC:
        case PSLSPEC:
        case INVARSPEC:
        case COMPUTE:
        case CONSTRAINT:
        case PROCESS:
        case URGENT:
          fputs("type of ", err);
          // Called through the method pointer, so a layer that installs its own print_operator
          // gets its own text in this message.
          self->print_operator(self, err, expr);
          fputs(" expression : ", err);
          // The context is chosen as in the check, null for everything but COMPUTE, so the type
          // printed is looked up the way it was computed.
          checker_base_print_type(self, err, car(expr),
                                  node_get_type(expr) == COMPUTE ? context : nullptr);
          fputs("\n", err);
          break;
        case DEFINE:
        case ISA:
        case MODULE:
        case MODTYPE:
        case LAMBDA:
          // A statement of the user's model with no wording of its own: the
          // command fails, the process goes on.
          StreamMgr_nprint_error(streams, sexp, "%N", expr);
          ErrorMgr_rpterr_node(node_env_error_mgr(env), expr, "\nUnexpected type of statement");
        default:
          StreamMgr_nprint_error(streams, sexp, "\nchecker_statement_viol_handler: expression %N",
                                 expr);
          ErrorMgr_internal_error(node_env_error_mgr(env), "\nUnknown kind of expression");
      }
      break;
    case TC_VIOLATION_ATTIME_NESTED:
      fputs("Nested ATTIME are not allowed\n", err);
      break;
    case TC_VIOLATION_ATTIME_NUM_REQ:
      fputs("ATTIME requires time is a constant integer number\n", err);
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  fflush(err);
  return is_error;
}

static void checker_statement_finalize(Object_ptr object, void*) {
  checker_core_deinit(CHECKER_BASE(object));
  MMfree(object);
}

static Object_ptr checker_statement_copy(const Object_ptr object) {
  CheckerStatement_ptr self = reinterpret_cast<CheckerStatement_ptr>(object);
  CheckerStatement_ptr copy = ALLOC(CheckerStatement_TAG, 1);
  checker_base_copy_aux(CHECKER_BASE(self), CHECKER_BASE(copy));
  // The flag travels with the copy, so a copy starts in the same ATTIME state as its source.
  copy->inside_attime = self->inside_attime;
  return OBJECT(copy);
}

CheckerBase_ptr CheckerStatement_create(KorvuEnv_ptr env) {
  return CheckerStatement_create_named(env, "Statements SMV Type Checker");
}

CheckerBase_ptr CheckerStatement_create_named(KorvuEnv_ptr env, const char* name) {
  CheckerStatement_ptr self = ALLOC(CheckerStatement_TAG, 1);
  CheckerBase_ptr base = CHECKER_BASE(self);
  checker_core_init(base, env, name, NODE_KIND_CORE_FIRST, 31);
  // The methods are assigned after checker_core_init, so whatever it put in these slots is
  // replaced; moving them before it could lose them.
  OBJECT(self)->finalize = checker_statement_finalize;
  OBJECT(self)->copy = checker_statement_copy;
  base->check_expr = checker_statement_check_expr;
  base->viol_handler = checker_statement_viol_handler;
  base->print_operator = checker_statement_print_operator;
  self->inside_attime = false;
  return base;
}
