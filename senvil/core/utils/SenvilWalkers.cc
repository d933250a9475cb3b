/*
 * Plugs the hybrid node kinds into the core's normaliser and printer frameworks. Each walker
 * registers for the range of kinds starting at SENVIL_FIRST_KIND and installs its own finaliser
 * and node function over the base's. Children are handed back to the framework through the base's
 * throw functions, so a tree mixing core and hybrid kinds is walked correctly from either side.
 * One printer writes the modelling syntax, the other a parenthesised form showing the node
 * structure.
 */
#include "senvil/core/utils/SenvilWalkers.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/NormalizerBase_private.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/SenvilExpr.h"

namespace {

// The base has to be the first member: the finalisers and the creators treat a pointer to it and a
// pointer to the whole object as the same address.
struct NormalizerSenvil {
  NormalizerBase_TAG base;
};
struct SenvilPrinter {
  PrinterBase_TAG base;
};

void normalizer_finalize(Object_ptr object, void*) {
  // The base releases what it holds before the memory that contains it is freed.
  normalizer_base_deinit(reinterpret_cast<NormalizerBase_ptr>(object));
  MMfree(object);
}

void printer_finalize(Object_ptr object, void*) {
  printer_base_deinit(reinterpret_cast<PrinterBase_ptr>(object));
  MMfree(object);
}

// The shared node of the same kind over the normalised children.
node_ptr normalizer_senvil_normalize_node(NormalizerBase_ptr self, node_ptr n) {
  // A child may be of a core kind that this walker does not handle, so it goes through the
  // framework and not straight back into this function.
  node_ptr left = normalizer_base_throw_normalize_node(self, car(n));
  node_ptr right = normalizer_base_throw_normalize_node(self, cdr(n));
  return NodeMgr_find_node(node_env_node_mgr(node_env_of(self)), node_get_type(n), left, right);
}

// A condition reads as a primary: its operands are written at the
// tightest priority, so a relation comes out in parentheses.
constexpr int kPrimaryPriority = 17;

// Chains print calls with a sticky failure flag: if the second of five calls fails, the last three
// print nothing and ok stays false to the end.
struct Out {
  PrinterBase_ptr p;
  bool ok = true;
  Out& str(const char* text) {
    ok = ok && printer_base_print_string(p, text) != 0;
    return *this;
  }
  Out& node(node_ptr n, int priority) {
    ok = ok && printer_base_throw_print_node(p, n, priority) != 0;
    return *this;
  }
};

// Dispatches on the kind and returns 1 only if every piece was printed. Passing 0 to a child lets
// it print without parentheses on account of its surroundings, while passing the caller's priority
// on keeps the outer binding.
int senvil_printer_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
  Out o{self};
  switch (node_get_type(n)) {
    case SYNC:
      o.str("SYNC ").node(senvil_expr_sync_get_p1_name(n), 0).str(", ");
      o.node(senvil_expr_sync_get_p2_name(n), 0).str(" ").node(cdr(n), 0).str("; ");
      break;
    case WEAK:
      o.str("WEAK ").node(senvil_expr_sync_get_p1_name(n), 0).str(", ");
      o.node(senvil_expr_sync_get_p2_name(n), 0).str(" ").node(cdr(n), 0).str("; ");
      break;
    case EVENTS:
      o.str(" EVENTS ").node(senvil_expr_events_get_first(n), 0).str(", ");
      o.node(senvil_expr_events_get_second(n), 0);
      // EVENTS without a condition has a null right child, and then nothing follows the second
      // event.
      if (cdr(n) != nullptr) o.str(" ").node(cdr(n), 0);
      break;
    case CONDITION: {
      // The tighter of the two priorities wins: a caller's 0 becomes 17, a caller's 20 stays 20.
      const int inner = priority > kPrimaryPriority ? priority : kPrimaryPriority;
      node_ptr c = car(n);
      o.str(" CONDITION ");
      // A pair is the two-process form and is written as two operands with a comma; a single
      // expression is written alone.
      if (c != nullptr && node_get_type(c) == CONS) {
        o.node(car(c), inner).str(", ").node(cdr(c), inner);
      } else {
        o.node(c, inner);
      }
      break;
    }
    case CAN_DO: {
      // The guard and event accessors expect this inner element, not the CAN_DO node.
      node_ptr elem = car(n);
      o.str("CAN_DO (").node(senvil_expr_can_do_get_e1(elem), priority).str(", ");
      o.node(senvil_expr_can_do_get_e2(elem), priority).str(", ");
      o.node(senvil_expr_can_do_get_guard1(elem), priority).str(", ");
      o.node(senvil_expr_can_do_get_guard2(elem), priority).str(")");
      // Both tests are needed, because a weak synchronisation can carry a CONDITION cell whose
      // content is null; that prints nothing.
      if (cdr(n) != nullptr && car(cdr(n)) != nullptr) o.node(cdr(n), priority);
      break;
    }
    case EVENT: {
      node_ptr list = car(n);
      // Parentheses appear only from the second event on: one event gives EVENT a, two give EVENT
      // (a, b).
      const bool many = list != nullptr && cdr(list) != nullptr;
      o.str("EVENT ");
      if (many) o.str("(");
      for (node_ptr l = list; l != nullptr; l = cdr(l)) {
        o.node(car(l), priority);
        if (cdr(l) != nullptr) o.str(", ");
      }
      if (many) o.str(")");
      break;
    }
    case FLOW:
      o.str("\nFLOW ").node(car(n), 0);
      break;
    case DER:
      o.str("der (").node(car(n), 0).str(") ");
      break;
    case SENVIL_URGENT:
      o.str("\nURGENT ").node(car(n), 0);
      break;
    case EXPLICIT_FLOW:
      o.str("\nEXPLICIT_FLOW ").node(car(n), 0);
      break;
    case POWER:
      o.node(car(n), 0).str("^").node(cdr(n), 0);
      break;
    case COEF_TIMES:
      o.node(car(n), 0).str("*").node(cdr(n), 0);
      break;
    default:
      // Reached for a kind inside the registered range that has no case above, so a new hybrid
      // kind needs a case in both printers.
      ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                              "senvil_printer_print_node: unsupported type = %d", node_get_type(n));
  }
  return o.ok ? 1 : 0;
}

int sen_vil_sexp_printer_print_node(PrinterBase_ptr self, node_ptr n, int) {
  Out o{self};
  // These two values are handled before the switch because neither is a node whose kind can be
  // read.
  if (n == NODE_NO_VALUE) return printer_base_print_string(self, "No value");
  if (n == nullptr) return printer_base_print_string(self, " Nil ");
  const char* label = nullptr;
  // The one-operand kinds print and return inside the switch; the others only choose a label and
  // share the ending that prints both children.
  switch (node_get_type(n)) {
    case FLOW:
      o.str("\n(FLOW ").node(car(n), 0).str(")");
      return o.ok ? 1 : 0;
    case DER:
      o.str("\n(DER (").node(car(n), 0).str(")) ");
      return o.ok ? 1 : 0;
    case SENVIL_URGENT:
      o.str("\n(URGENT ").node(car(n), 0).str(")");
      return o.ok ? 1 : 0;
    case SYNC:
      label = "\n(SYNC ";
      break;
    case WEAK:
      label = "\n(WEAK ";
      break;
    case EVENTS:
      label = "\n(EVENTS ";
      break;
    case CONDITION:
      label = "\n(CONDITION ";
      break;
    case CAN_DO:
      label = "\n(CAN_DO ";
      break;
    case EVENT:
      label = "\n(EVENT ";
      break;
    case POWER:
      label = "\n(POWER ";
      break;
    case COEF_TIMES:
      label = "\n(COEF_TIMES ";
      break;
    default:
      // label is still null on this path, so the code after the switch relies on this call not
      // returning.
      ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                              "senvil_sexp_printer_print_node: unsupported type = %d",
                              node_get_type(n));
  }
  o.str(label).node(car(n), 0).node(cdr(n), 0).str(")");
  return o.ok ? 1 : 0;
}

PrinterBase_ptr printer_create(KorvuEnv_ptr env, const char* name, bool null_ok,
                               int (*print)(PrinterBase_ptr, node_ptr, int)) {
  auto* self = ALLOC(SenvilPrinter, 1);
  printer_base_init(&self->base, env, name, SENVIL_FIRST_KIND, SENVIL_KINDS_NUM, null_ok);
  // The finaliser and the print function are set after the base is initialised, so that its set-up
  // cannot overwrite them.
  OBJECT(self)->finalize = printer_finalize;
  self->base.print_node = print;
  return &self->base;
}

}  // namespace

NormalizerBase_ptr NormalizerSenvil_create(KorvuEnv_ptr env) {
  auto* self = ALLOC(NormalizerSenvil, 1);
  normalizer_base_init(&self->base, env, SENVIL_NORMALIZER_NAME, SENVIL_FIRST_KIND,
                       SENVIL_KINDS_NUM, false);
  OBJECT(self)->finalize = normalizer_finalize;
  self->base.normalize_node = normalizer_senvil_normalize_node;
  return &self->base;
}

PrinterBase_ptr SenvilPrinter_create(KorvuEnv_ptr env) {
  return printer_create(env, SENVIL_PRINTER_NAME, false, senvil_printer_print_node);
}

void SenvilPrinter_destroy(PrinterBase_ptr self) {
  // Reaches printer_finalize through the object's finaliser, which printer_create installs for
  // both printers.
  Object_destroy(OBJECT(self), nullptr);
}

PrinterBase_ptr SenvilSexpPrinter_create(KorvuEnv_ptr env) {
  // Null nodes are accepted here because this print function has its own text for them; the other
  // printer reads the node's kind at once and is registered without them.
  return printer_create(env, SENVIL_SEXP_PRINTER_NAME, true, sen_vil_sexp_printer_print_node);
}
