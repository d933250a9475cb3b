/*
 * Types the hybrid node kinds for the core type checker. check_senvil is the entry: it looks the
 * node up under a key made of expression and context, dispatches on its kind and stores the result
 * under the same key, so a second visit neither recomputes nor reports again. Synchronisations are
 * typed from their parts: each event against the event variable of its process, the guards and the
 * halves of a paired condition in the context of the process they belong to. Parts that do not fit
 * raise a violation through the base checker, and the violation handler prints the types involved.
 */
#include "senvil/core/compile/type_checking/CheckerSenvil.h"

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilUtils.h"

namespace {

KorvuEnv_ptr env_of(CheckerBase_ptr self) {
  return node_env_of(self);
}

// Normalised nodes can be compared by pointer, which check_event relies on.
node_ptr norm(KorvuEnv_ptr env, node_ptr n) {
  auto* normalizer = node_env_normalizer(env);
  return MasterNormalizer_normalize_node(normalizer, n);
}

// Returns the shared node for this kind and children, so building the same key twice gives the
// same pointer.
node_ptr find(KorvuEnv_ptr env, int kind, node_ptr l, node_ptr r) {
  return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
}

SymbType_ptr error_type(CheckerBase_ptr self) {
  return SymbTablePkg_error_type(env_of(self));
}

SymbType_ptr boolean_type(CheckerBase_ptr self) {
  return SymbTablePkg_boolean_type(env_of(self));
}

bool back_comp(SymbType_ptr t) {
  return SymbType_is_back_comp(t);
}

// A violation: true (and the error type) for an error.
SymbType_ptr violation(CheckerBase_ptr self, int code, node_ptr node, SymbType_ptr on_warning) {
  // on_warning is the type that checking goes on with when the violation is not an error.
  return checker_base_manage_violation(self, code, node) ? error_type(self) : on_warning;
}

// Turns a process name into its full name within the context. Guards and condition halves are then
// typed with the result as their context.
node_ptr qualified(KorvuEnv_ptr env, node_ptr context, node_ptr name) {
  return CompileFlatten_concat_contexts(env, context, name);
}

// The event's type when it is a value of the process's event variable.
SymbType_ptr check_event(CheckerBase_ptr self, node_ptr process, node_ptr event, node_ptr context) {
  KorvuEnv_ptr env = env_of(self);
  // The event's own type is computed first and returned on success; the steps after it decide
  // whether the event belongs to this process.
  SymbType_ptr t = checker_base_type_of(self, event, context);
  auto* st = compile_env_symb_table(env);
  node_ptr var = sen_vil_utils_get_event_var(env, norm(env, qualified(env, context, process)));
  // A process without a declared event variable, or with one whose type is not a purely symbolic
  // enumeration, accepts no event.
  if (!SymbTable_is_symbol_var(st, var)) return error_type(self);
  SymbType_ptr var_type = SymbTable_get_var_type(st, var);
  if (!SymbType_is_pure_symbolic_enum(var_type)) return error_type(self);
  node_ptr value = norm(env, event);
  // For an event variable of type {go, stop}, the event go matches by pointer once both sides are
  // normalised, while wait reaches the end of the list and gets the error type.
  for (node_ptr l = SymbType_get_enum_type_values(var_type); l != nullptr; l = cdr(l))
    if (norm(env, car(l)) == value) return t;
  return error_type(self);
}

// The kinds of common type in which the two halves of a condition pair may be compared. Any other
// tag makes check_condition raise a violation.
bool comparable(SymbType_ptr t) {
  switch (SymbType_get_tag(t)) {
    case SYMB_TYPE_ENUM:
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
    case SYMB_TYPE_WORDARRAY:
    case SYMB_TYPE_INTARRAY:
    case SYMB_TYPE_REAL:
    case SYMB_TYPE_INTEGER:
    case SYMB_TYPE_CONTINUOUS:
    case SYMB_TYPE_BOOLEAN:
      return true;
    default:
      return false;
  }
}

// The processes of a synchronisation as the violation reports read them.
node_ptr sides_key(KorvuEnv_ptr env, node_ptr context, node_ptr p1, node_ptr p2, node_ptr part) {
  // The key nests as (context, (p1, p2)) over part, or as (p1, p2) over part when there is no
  // context. senvil_viol_handler takes this shape apart again, so the two must change together.
  node_ptr sides = find(env, CONTEXT, p1, p2);
  node_ptr outer = context == nullptr ? sides : find(env, CONTEXT, context, sides);
  return find(env, CONTEXT, outer, part);
}

// Types a condition in either of its forms: a single expression, read in the context of the
// synchronisation, or a CONS pair whose left half is read in the first process and right half in
// the second. A missing condition counts as Boolean, so it does not stand in the way.
SymbType_ptr check_condition(CheckerBase_ptr self, node_ptr sync, node_ptr context) {
  KorvuEnv_ptr env = env_of(self);
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  // The result is stored under the condition node, not under the expression inside it, because
  // print_condition asks for the type of that same node.
  node_ptr part = senvil_expr_events_get_condition_node(
      node_get_type(sync) == SYNC ? senvil_expr_sync_get_events_node(sync)
                                  : senvil_expr_weak_get_can_do_node(sync));
  node_ptr c = senvil_expr_sync_get_condition(sync);
  if (c == nullptr) return boolean_type(self);
  node_ptr key = type_checker_key(tc, part, context);
  if (SymbType_ptr memo = tc_lookup_expr_type(tc, key)) return memo;
  SymbType_ptr result;
  if (node_get_type(c) == CONS) {
    node_ptr p1 = qualified(env, context, senvil_expr_sync_get_p1_name(sync));
    node_ptr p2 = qualified(env, context, senvil_expr_sync_get_p2_name(sync));
    SymbType_ptr l = checker_base_type_of(self, car(c), p1);
    SymbType_ptr r = checker_base_type_of(self, cdr(c), p2);
    // A half already in error is passed on without a further violation.
    if (SymbType_is_error(l) || SymbType_is_error(r)) {
      result = error_type(self);
    } else {
      // Null stands for two types with no common one. That case and a common type that
      // comparable() turns down end in the same violation.
      SymbType_ptr common = SymbType_get_greater(l, r);
      if (common != nullptr && comparable(common)) {
        result = boolean_type(self);
      } else {
        // Code 4 needs both halves to pass back_comp; one that does not is enough for code 3.
        const int code = back_comp(l) && back_comp(r) ? 4 : 3;
        result = violation(self, code, sides_key(env, context, p1, p2, part), boolean_type(self));
      }
    }
  } else {
    // The type is returned as it is; check_sync and check_weak judge whether it is Boolean.
    result = checker_base_type_of(self, c, context);
  }
  return tc_set_expression_type(tc, key, result);
}

// All three parts are typed before anything is decided, so one bad event does not keep the others
// from being checked.
SymbType_ptr check_sync(CheckerBase_ptr self, node_ptr e, node_ptr key, node_ptr context) {
  SymbType_ptr t1 = check_event(self, senvil_expr_sync_get_p1_name(e),
                                senvil_expr_strong_sync_get_p1_event(e), context);
  SymbType_ptr t2 = check_event(self, senvil_expr_sync_get_p2_name(e),
                                senvil_expr_strong_sync_get_p2_event(e), context);
  SymbType_ptr t3 = check_condition(self, e, context);
  const bool errors = SymbType_is_error(t1) || SymbType_is_error(t2) || SymbType_is_error(t3);
  if (!errors && SymbType_is_enum(t1) && SymbType_is_enum(t2) && SymbType_is_boolean(t3))
    return boolean_type(self);
  // A part in error forces code 3. Code 4 is kept for the case where no part is in error and all
  // three types pass back_comp.
  const int code = !errors && back_comp(t1) && back_comp(t2) && back_comp(t3) ? 4 : 3;
  return violation(self, code, key, boolean_type(self));
}

// Works in two stages: the events and guards give the type d of the CAN_DO part, then d and the
// condition give the type of the whole. The events go with the bare process name, because
// check_event qualifies it itself, while the guards need the qualified name as their context.
SymbType_ptr check_weak(CheckerBase_ptr self, node_ptr e, node_ptr key, node_ptr context) {
  KorvuEnv_ptr env = env_of(self);
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  node_ptr p1 = qualified(env, context, senvil_expr_sync_get_p1_name(e));
  node_ptr p2 = qualified(env, context, senvil_expr_sync_get_p2_name(e));
  node_ptr can_do = senvil_expr_weak_sync_get_can_do(e);
  SymbType_ptr e1 = check_event(self, senvil_expr_sync_get_p1_name(e),
                                senvil_expr_can_do_get_e1(can_do), context);
  SymbType_ptr e2 = check_event(self, senvil_expr_sync_get_p2_name(e),
                                senvil_expr_can_do_get_e2(can_do), context);
  SymbType_ptr g1 = checker_base_type_of(self, senvil_expr_can_do_get_guard1(can_do), p1);
  SymbType_ptr g2 = checker_base_type_of(self, senvil_expr_can_do_get_guard2(can_do), p2);
  node_ptr part = senvil_expr_weak_get_can_do_node(e);
  SymbType_ptr d;
  if (SymbType_is_error(e1) || SymbType_is_error(e2) || SymbType_is_error(g1) ||
      SymbType_is_error(g2)) {
    d = error_type(self);
  } else if (SymbType_is_boolean(g1) && SymbType_is_boolean(g2) && SymbType_is_enum(e1) &&
             SymbType_is_enum(e2)) {
    d = boolean_type(self);
  } else {
    const int code = back_comp(g1) && back_comp(g2) && back_comp(e2) && back_comp(e1) ? 4 : 3;
    d = violation(self, code, sides_key(env, context, p1, p2, part), boolean_type(self));
  }
  // CAN_DO has no case in check_senvil, so its type is stored here by hand, the error type
  // included.
  tc_set_expression_type(tc, type_checker_key(tc, part, context), d);
  SymbType_ptr t3 = check_condition(self, e, context);
  if (SymbType_is_error(d) || SymbType_is_error(t3)) return error_type(self);
  if (SymbType_is_boolean(d) && SymbType_is_boolean(t3)) return boolean_type(self);
  // d is Boolean by now, since its error type has returned above, so the condition alone picks the
  // code.
  return violation(self, back_comp(t3) ? 4 : 3, key, boolean_type(self));
}

SymbType_ptr check_senvil(CheckerBase_ptr self, node_ptr e, node_ptr context) {
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  node_ptr key = type_checker_key(tc, e, context);
  if (SymbType_ptr memo = tc_lookup_expr_type(tc, key)) return memo;
  SymbType_ptr t;
  switch (node_get_type(e)) {
    case SYNC:
      t = check_sync(self, e, key, context);
      break;
    case WEAK:
      t = check_weak(self, e, key, context);
      break;
    case FLOW:
    case SENVIL_URGENT:
    case EXPLICIT_FLOW: {
      SymbType_ptr body = checker_base_type_of(self, car(e), context);
      // The body keeps its own type. An error goes up without a second report, Boolean and
      // statement types are accepted, and anything else is a violation.
      if (SymbType_is_error(body) || SymbType_is_boolean(body) || SymbType_is_statement(body))
        t = body;
      else
        t = violation(self, back_comp(body) ? 4 : 3, e, body);
      break;
    }
    case DER: {
      // The operand has to be continuous: der of an integer variable is a violation, and if that
      // is not an error, checking goes on as though the operand had fitted. An operand already in
      // error is not reported again.
      SymbType_ptr operand = checker_base_type_of(self, car(e), context);
      SymbType_ptr continuous = SymbTablePkg_continuous_type(env_of(self));
      if (SymbType_is_error(operand))
        t = operand;
      else if (SymbType_get_tag(operand) == SYMB_TYPE_CONTINUOUS)
        t = continuous;
      else
        t = violation(self, 3, key, continuous);
      break;
    }
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "%s: not supported type",
                              "checker_senvil_check_expr");
  }
  return tc_set_expression_type(tc, key, t);
}

void print_type(CheckerBase_ptr self, FILE* out, const char* label, node_ptr expr,
                node_ptr context) {
  fputs(label, out);
  checker_base_print_type(self, out, expr, context);
}

void print_condition(CheckerBase_ptr self, FILE* out, node_ptr sync, node_ptr context) {
  // Mirrors the early return in check_condition: without a condition no type was stored for the
  // node, so there is nothing to print.
  if (senvil_expr_sync_get_condition(sync) == nullptr) return;
  node_ptr part = senvil_expr_events_get_condition_node(
      node_get_type(sync) == SYNC ? senvil_expr_sync_get_events_node(sync)
                                  : senvil_expr_weak_get_can_do_node(sync));
  print_type(self, out, "\nCondition type: ", part, context);
}

// Prints one violation and answers whether it is an error rather than a warning. Codes 3 and 4
// come from the checks above; a code outside 3 to 5 is a programming error.
bool senvil_viol_handler(CheckerBase_ptr self, int code, node_ptr expr) {
  if (code < 3 || code > 5) UTIL_REACHED_INVALID_CODE();
  node_ptr context;
  bool is_error;
  // The key built by the check goes in by address, and the switch below works on the node and
  // context that come back. When no report is opened, the violation does not count as an error.
  if (!checker_base_open_report(self, code, &expr, &context, &is_error)) return false;
  KorvuEnv_ptr env = env_of(self);
  node_ptr p1 = nullptr, p2 = nullptr;
  // Undoes sides_key. For (main, (p, q)) the right child is itself a CONTEXT, so context becomes
  // main and the sides are p and q. For (p, q) alone the right child is a plain name, so the whole
  // node is the pair and context becomes null. A context of another kind stays as it is and leaves
  // p1 and p2 null.
  if (context != nullptr && node_get_type(context) == CONTEXT) {
    node_ptr sides = node_get_type(cdr(context)) == CONTEXT ? cdr(context) : context;
    context = sides == context ? nullptr : car(context);
    p1 = car(sides);
    p2 = cdr(sides);
  }
  FILE* out = StreamMgr_get_error_stream(node_env_streams(env));
  fputs(is_error ? "illegal " : "potentially incorrect ", out);
  switch (node_get_type(expr)) {
    case SYNC:
      fputs("type of SYNC synchronization.\n", out);
      print_type(self, out, "First event type : ", senvil_expr_strong_sync_get_p1_event(expr),
                 context);
      print_type(self, out, "\nSecond event type : ", senvil_expr_strong_sync_get_p2_event(expr),
                 context);
      print_condition(self, out, expr, context);
      fputs("\n", out);
      break;
    case WEAK: {
      node_ptr can_do = senvil_expr_weak_sync_get_can_do(expr);
      fputs("type of WEAK syncrhonization\n", out);
      print_type(self, out, "First event type : ", senvil_expr_can_do_get_e1(can_do), context);
      print_type(self, out, "\nSecond event type : ", senvil_expr_can_do_get_e2(can_do), context);
      // Each guard is printed in the context it was typed in, that of its own process, while the
      // events keep the outer one.
      print_type(self, out, "\nFirst guard : ", senvil_expr_can_do_get_guard1(can_do),
                 qualified(env, context, senvil_expr_sync_get_p1_name(expr)));
      print_type(self, out, "\nSecond guard : ", senvil_expr_can_do_get_guard2(can_do),
                 qualified(env, context, senvil_expr_sync_get_p2_name(expr)));
      print_condition(self, out, expr, context);
      fputs("\n", out);
      break;
    }
    case CONDITION: {
      fputs("type of CONDITION expression: \n", out);
      node_ptr c = car(expr);
      // The halves were typed with the qualified process names as contexts, and p1 and p2 hold
      // just those names after the unpacking above.
      if (node_get_type(c) == CONS) {
        print_type(self, out, "Left condition: ", car(c), p1);
        print_type(self, out, "\nRight condition: ", cdr(c), p2);
      } else {
        checker_base_print_type(self, out, c, context);
      }
      fputs("\n", out);
      break;
    }
    case CAN_DO: {
      node_ptr can_do = car(expr);
      fputs("type of CAN_DO expression: \n", out);
      print_type(self, out, "First event type : ", senvil_expr_can_do_get_e1(can_do), context);
      print_type(self, out, "\nSecond event type : ", senvil_expr_can_do_get_e2(can_do), context);
      print_type(self, out, "\nFirst guard : ", senvil_expr_can_do_get_guard1(can_do), p1);
      print_type(self, out, "\nSecond guard : ", senvil_expr_can_do_get_guard2(can_do), p2);
      fputs("\n", out);
      break;
    }
    case DER:
      fputs("operand type of: der\" : ", out);
      checker_base_print_type(self, out, car(expr), context);
      fputs("\n", out);
      break;
    default:  // FLOW, URGENT, EXPLICIT_FLOW: the body's type, as for der
      fputs("body type of a flow or urgency condition : ", out);
      checker_base_print_type(self, out, car(expr), context);
      fputs("\n", out);
  }
  // Flushed so that the report is not left in a buffer if the run ends on this error.
  fflush(out);
  return is_error;
}

// The base part is taken down while the memory is still there, then the object is freed.
void senvil_checker_finalize(Object_ptr object, void*) {
  checker_base_deinit(CHECKER_BASE(object));
  FREE(object);
}

}  // namespace

// Builds a base checker for the SENVIL_KINDS_NUM kinds that start at SENVIL_FIRST_KIND. The three
// hooks are set after the base initialisation, so that they are the ones left in place.
CheckerBase_ptr CheckerSenvil_create(KorvuEnv_ptr env) {
  CheckerBase_ptr self = ALLOC(CheckerBase_TAG, 1);
  checker_base_init(self, env, SENVIL_CHECKER_NAME, SENVIL_FIRST_KIND, SENVIL_KINDS_NUM);
  OBJECT(self)->finalize = senvil_checker_finalize;
  self->check_expr = check_senvil;
  self->viol_handler = senvil_viol_handler;
  return self;
}

// Goes through the walker's destroy function instead of freeing directly, so that the object's own
// finalizer can run.
void CheckerSenvil_destroy(CheckerBase_ptr self) {
  NodeWalker_destroy(NODE_WALKER(self));
}
