/*
 * Writes nodes of the contract language back as text. The print routine makes a small helper
 * around the base printer, and the helper picks the layout by node kind, sending children back
 * through the base so that they may be of other kinds. Each step gives nonzero on success and 0 on
 * failure, and the steps are joined with && so that the first failure ends the output and reaches
 * the caller. The range printer is a separate routine, which the helper uses for its own ranges.
 */
#include "tesk/core/walkers/PrinterTesk.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/param/ParamNodes.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/walkers/PrinterTesk_private.h"

static void printer_tesk_finalize(Object_ptr object, void* dummy);

PrinterTesk_ptr PrinterTesk_create(KorvuEnv_ptr env) {
  PrinterTesk_ptr self = ALLOC(PrinterTesk_TAG, 1);
  printer_tesk_init(self, env, "TESK_PRINTER", TESK_NODE_FIRST, TESK_NODE_KINDS_NUM);
  return self;
}

void PrinterTesk_destroy(PrinterTesk_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void printer_tesk_init(PrinterTesk_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num) {
  // The finalize and print routines are set after the base init, so that they are the ones in
  // force.
  printer_base_init(PRINTER_BASE(self), env, name, low, num, false);
  OBJECT(self)->finalize = printer_tesk_finalize;
  PRINTER_BASE(self)->print_node = printer_tesk_print_node;
}

void printer_tesk_deinit(PrinterTesk_ptr self) {
  printer_base_deinit(PRINTER_BASE(self));
}

static void printer_tesk_finalize(Object_ptr object, void*) {
  PrinterTesk_ptr self = PRINTER_TESK(object);
  printer_tesk_deinit(self);
  MMfree(self);
}

namespace {

// Holds nothing but the printer, which it does not own, so one can be made for each call at no
// cost.
class TeskPrinting {
 public:
  explicit TeskPrinting(PrinterBase_ptr p) : p_(p) {}

  int str(const char* s) { return printer_base_print_string(p_, s); }
  // Children are printed with priority 0, whatever stands around them.
  int node(node_ptr n) { return printer_base_throw_print_node(p_, n, 0); }

  bool is_true(node_ptr guard) { return ExprMgr_is_true(wff_env_expr_mgr(node_env_of(p_)), guard); }
  // " if (" guard ")" (or " if(" for ports), unless absent or TRUE.
  int guard(const char* open, node_ptr g) {
    // Printing nothing counts as success, so the caller's chain goes on. A guard g opened with "
    // if (" gives " if (g)".
    if (g == nullptr || is_true(g)) return 1;
    return str(open) && node(g) && str(")");
  }

  int range(node_ptr r) { return printer_tesk_print_iter_bound_cons(p_, r); }

  // Each element followed by "\n".
  int lines(node_ptr list) {
    for (node_ptr l = list; l != nullptr; l = cdr(l)) {
      if (!node(car(l)) || !str("\n")) return 0;
    }
    return 1;
  }

  // The node holds the name on the left and, on the right, a pair of interface list and
  // refinement. Either part of that pair may be null, and its heading is then left out as well.
  int component(node_ptr n) {
    node_ptr interface = car(cdr(n));
    node_ptr refinement = cdr(cdr(n));
    if (!str("COMPONENT ") || !node(car(n)) || !str("\n")) return 0;
    if (interface != nullptr && (!str("INTERFACE\n") || !lines(interface))) return 0;
    // An asynchronous section keeps its keyword, so that the component
    // reads back as it was written.
    if (refinement != nullptr) {
      const bool async = node_get_type(refinement) == TESK_ASYNC_REFINEMENT;
      // The child of the refinement is printed instead of the refinement node, because the keyword
      // has to come before the REFINEMENT heading and the node would write it after.
      if ((async && !str("ASYNC ")) || !str("REFINEMENT\n") || !node(car(refinement)) ||
          !str("\n")) {
        return 0;
      }
    }
    return str("\n");
  }

  // Each array level as "array(upper) of ", then the element type.
  int port(node_ptr n) {
    if (!str("PORT ") || !node(car(n)) || !str(" : ")) return 0;
    node_ptr type = cdr(n);
    // The loop peels one array level at a time. Upper bounds 3 and 1 over boolean give "array(3)
    // of array(1) of boolean".
    for (; type != nullptr && node_get_type(type) == ARRAY_TYPE; type = cdr(type)) {
      if (!str("array(") || !node(cdr(car(type))) || !str(") of ")) return 0;
    }
    return node(type);
  }

  int operation(node_ptr n) {
    if (!str("OPERATION PORT ") || !node(car(n)) || !str("(")) return 0;
    for (node_ptr l = car(cdr(n)); l != nullptr; l = cdr(l)) {
      // The separator is written only when another argument follows. Arguments a and b give "(a ,
      // b)", and an empty list gives "()".
      if (!node(car(l)) || (cdr(l) != nullptr && !str(" , "))) return 0;
    }
    return str(") : ") && node(cdr(cdr(n))) && str(";");
  }

  int directed_port(node_ptr n) {
    // The left side is a number in place of a node, so it is decoded here and must not be given to
    // the node printer. A port without direction gets no keyword, and a value outside the three is
    // an internal error.
    switch (NODE_TO_INT(car(n))) {
      case TESK_DIRECTION_INPUT:
        return str("INPUT ") && node(cdr(n));
      case TESK_DIRECTION_OUTPUT:
        return str("OUTPUT ") && node(cdr(n));
      case TESK_DIRECTION_NONE:
        return node(cdr(n));
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  }

  int iterator(const char* open, node_ptr n) {
    // The range is on the right of the node but is written first, so a count reads as "count(for
    // range, body)".
    return str(open) && str("for ") && range(cdr(n)) && str(", ") && node(car(n)) && str(")");
  }

  // name [if (guard)] [for range]. A for clause of several ranges (the
  // grammar's "(for r1, r2)") is written as its ranges joined by ", ", so
  // every item the reader accepts can be printed.
  int refinedby_body(node_ptr n) {
    node_ptr head = car(n);
    if (head == nullptr) UTIL_REACHED_INVALID_CODE();
    node_ptr name = head;
    node_ptr g = nullptr;
    // A bare name is stored directly, and a guarded one as a pair of name and guard. The pair of s
    // and g gives "s if (g)", and s alone gives "s".
    if (node_get_type(head) == CONS) {
      name = car(head);
      g = cdr(head);
    }
    if (!node(name) || !guard(" if (", g)) return 0;
    node_ptr r = cdr(n);
    if (r == nullptr) return 1;
    if (!str(" for ")) return 0;
    // A single range is stored as it is, while a for clause wraps a list of them, so the wrapper
    // has to be recognised before the list is walked.
    if (!ParamNodes_is_for_clause(r)) return range(r);
    for (node_ptr l = car(r); l != nullptr; l = cdr(l)) {
      if (!range(car(l)) || (cdr(l) != nullptr && !str(", "))) return 0;
    }
    return 1;
  }

  int print(node_ptr n);

 private:
  PrinterBase_ptr p_;
};

// Gives each kind its layout. The text is meant to be read back by the parser, so keywords, line
// breaks and closing semicolons belong to the format. Kinds that are a mere marker, such as void
// or the time requirements, print fixed text and leave their children alone.
int TeskPrinting::print(node_ptr n) {
  const int kind = node_get_type(n);
  switch (kind) {
    case TESK_COMPONENT:
      return component(n);
    case TESK_PORT:
      return port(n);
    case TESK_PARAMETER:
      return str("PARAMETER \n") && node(car(n)) && node(cdr(n)) && str(";");
    case TESK_TIMER:
      return str("TIMER \n") && node(car(n)) && node(cdr(n)) && str(";");
    case TESK_DELAY:
      return str("DELAY \n") && node(car(n)) && node(cdr(n)) && str(";");
    case TESK_CONTRACT:
      return str("CONTRACT ") && node(car(n)) && str("\nassume : ") && node(car(cdr(n))) &&
             str(";\nguarantee : ") && node(cdr(cdr(n))) && str(";");
    case TESK_SUB:
      return str("SUB ") && node(car(n)) && str(" : ") && node(cdr(n));
    case TESK_CONNECTION:
      return str("CONNECTION ") && node(car(n)) && str(" := ") && node(cdr(n)) && str(";");
    case TESK_REFINEDBY:
      return str("REFINE \n") && node(car(n)) && node(cdr(n)) && str(";");
    case TESK_CHANGE:
      return str("change \n") && node(car(n));
    case TESK_PROVIDED:
      return str("PROVIDED ") && node(car(n));
    case TESK_REQUIRED:
      return str("REQUIRED ") && node(car(n));
    case TESK_OPERATION:
      return operation(n);
    case TESK_VOID:
      return str("void");
    case TESK_DIRECTED_PORT:
      return directed_port(n);
    case TESK_CONSTRAINT:
      return str("CONSTRAINT\n") && node(car(n));
    case TESK_SYSTEM:
      return str("system ") && node(car(n));
    case TESK_REFINEMENT:
      return node(car(n));
    case TESK_ASYNC_REFINEMENT:
      return str("ASYNC ") && node(car(n));
    case TESK_REQUIRES_DISCRETE_TIME:
      return str("@requires discrete-time");
    case TESK_REQUIRES_HYBRID_TIME:
      return str("@requires hybrid-time");
    case TESK_REQUIRES_TIMED:
      return str("@requires timed-domain");
    case TESK_SUB_ARRAY:
      return str("SUB ") && node(car(car(n))) && str(": array(") && node(cdr(car(cdr(n)))) &&
             str(") of ") && node(cdr(car(n)));
    case TESK_PARAM_SUB:
      return node(car(n)) && guard(" if (", cdr(n));
    case TESK_PARAM_PORT:
      return node(car(n)) && guard(" if(", cdr(n));
    case TESK_COUNT_ITERATOR:
      return iterator("count(", n);
    case TESK_BIG_OR:
      return iterator("big_or(", n);
    case TESK_BIG_AND:
      return iterator("big_and(", n);
    case TESK_PARAM_REFINEDBY_BODY:
      return refinedby_body(n);
    // A kind added to the contract language needs a case above, or printing it ends here.
    default:
      ErrorMgr_internal_error(node_env_error_mgr(node_env_of(p_)), "%s: unsupported type = %d",
                              "printer_tesk_print_node", kind);
  }
}

}  // namespace

// The priority argument is not used, since these forms are never put in parentheses by this
// routine.
int printer_tesk_print_node(PrinterBase_ptr self, node_ptr n, int) {
  return TeskPrinting(self).print(n);
}

int printer_tesk_print_iter_bound_cons(PrinterBase_ptr self, node_ptr range) {
  TeskPrinting out(self);
  // Checks the shape first, because the lines below take both relations apart without further
  // tests.
  ParamNodes_check_cons_iteration_bound_instance(range);
  node_ptr upper = cdr(range);
  // The lower relation is printed whole and already names the variable, so of the upper one only
  // the operator and the right operand follow. For 0 <= i and i < n that is the relation 0 <= i
  // and then "< n". An upper relation of another kind than LT is written with "<= ".
  return out.node(car(range)) && out.str(node_get_type(upper) == LT ? "< " : "<= ") &&
         out.node(cdr(upper));
}
