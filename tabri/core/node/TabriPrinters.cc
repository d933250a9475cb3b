/*
 * Prints the extended language by wrapping the core printers. Infix and Sexp are small helpers
 * built for one node: they print the kinds they know and pass the rest to the core's print
 * function, while children go back through the base's dispatch and so reach these printers again.
 * The create functions take a core printer struct and swap its print operation, and the package
 * init puts the results in the core printers' places in the master printers.
 */
#include "tabri/core/node/TabriPrinters.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/node/printers/PrinterSexpCore.h"
#include "korvu/core/node/printers/PrinterSexpCore_private.h"
#include "korvu/core/node/printers/PrinterWffCore.h"
#include "korvu/core/node/printers/PrinterWffCore_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

// The printers claim every core kind up to +oo (272).
constexpr int kFirstKind = 100;
// The range is the first kind plus a count: 100 + 173 - 1 = 272, so a new kind above 272 needs a
// larger count.
constexpr size_t kKinds = 173;

// Priority of the unary temporal operators and of FUN: operands and
// surroundings at or above it take parentheses.
constexpr int kTemporalPriority = 8;

typedef int (*PrintFun)(PrinterBase_ptr self, node_ptr n, int priority);

// Serves both infix printers; they differ only in core_, the function that prints the nodes not
// handled here. A print returns 0 on failure, and the && chains stop at the first 0.
class Infix {
 public:
  Infix(PrinterBase_ptr p, PrintFun core) : p_(p), core_(core) {}

  int print(node_ptr n, int priority) {
    // These two values go to the core before node_get_type reads the node.
    if (n == nullptr || n == NODE_NO_VALUE) return core_(p_, n, priority);
    switch (node_get_type(n)) {
      case G:
      case F:
      case H:
      case O:
        // Without an interval in cdr this is the plain temporal operator, which the core prints.
        if (cdr(n) == nullptr) return core_(p_, n, priority);
        return interval(n);
      case BOUNDED_U:
      case BOUNDED_S:
        // The operands are paired in car and the bounds in cdr, so cddr is the upper bound. A
        // finite one, as in [2, 5], is left to the core.
        if (!unbounded(cddr(n))) return core_(p_, n, priority);
        return bounded_binary(n);
      case FUN: {
        // At priority 8 or more the result is "(FUN e)", below that "FUN e".
        const bool brackets = priority >= kTemporalPriority;
        return (!brackets || str("(")) && str("FUN ") && node(car(n), kTemporalPriority) &&
               (!brackets || str(")"));
      }
      case NFUNCTION_TYPE:
        return node(car(n), 0) && str("(") && node(cdr(n), 0) && str(")");
      case AT_NEXT:
      case AT_LAST:
        // The parentheses are printed whatever the priority, so the operands can start again at 0.
        return str("(") && node(car(n), 0) &&
               str(node_get_type(n) == AT_NEXT ? " @F~ " : " @O~ ") && node(cdr(n), 0) && str(")");
      case INT:
        return str("integer");
      case REAL:
        return str("real");
      case CONTINUOUS:
        return str("continuous");
      case PLUS_INFINITY:
        return str("+oo");
      default:
        return core_(p_, n, priority);
    }
  }

 private:
  int str(const char* s) { return printer_base_print_string(p_, s); }
  int node(node_ptr n, int priority) { return printer_base_throw_print_node(p_, n, priority); }

  // A null upper bound does not count as unbounded; the test also keeps node_get_type off a null
  // pointer.
  static bool unbounded(node_ptr upper) {
    return upper != nullptr && node_get_type(upper) == PLUS_INFINITY;
  }

  // G [a, b] e; an interval unbounded above is half open: G [a, +oo) e.
  int interval(node_ptr n) {
    const int k = node_get_type(n);
    const char* open = k == G ? " G [" : k == F ? " F [" : k == H ? " H [" : " O [";
    // The bounds sit in cdr and the operand in car. With bounds 2 and 5 the closing text is "] ",
    // with 2 and +oo it is ") ".
    node_ptr upper = cddr(n);
    return str(open) && node(cadr(n), 0) && str(",") && node(upper, 0) &&
           str(unbounded(upper) ? ") " : "] ") && node(car(n), 0);
  }

  // ((a) U [l, +oo) (b)): the reader takes an unbounded interval only half
  // open, so the closed form the core prints would not read back.
  int bounded_binary(node_ptr n) {
    const char* op = node_get_type(n) == BOUNDED_S ? ") S [" : ") U [";
    return str("((") && node(caar(n), 0) && str(op) && node(cadr(n), 0) && str(",") &&
           node(cddr(n), 0) && str(") (") && node(cdar(n), 0) && str("))");
  }

  PrinterBase_ptr p_;
  PrintFun core_;
};

}  // namespace

int tabri_print_wff(PrinterBase_ptr self, node_ptr n, int priority) {
  return Infix(self, printer_wff_core_print_node).print(n, priority);
}

int tabri_print_iwff(PrinterBase_ptr self, node_ptr n, int priority) {
  return Infix(self, printer_iwff_core_print_node).print(n, priority);
}

namespace {

// Prints each extended kind as a label followed by its children in stored order, without regard to
// priority.
class Sexp {
 public:
  explicit Sexp(PrinterBase_ptr p) : p_(p) {}

  int print(node_ptr n) {
    // Null and NODE_NO_VALUE have no kind to switch on, so the core prints them.
    if (n == nullptr || n == NODE_NO_VALUE) return printer_sexp_core_print_node(p_, n, 0);
    int ok;
    switch (node_get_type(n)) {
      case PRED:
        ok = str("\n (PRED ") && node(car(n)) && node(cdr(n)) && str(")\n");
        break;
      case PREDS_LIST:
        ok = one("\n (PREDS_LIST ", n, ")\n");
        break;
      case MIRROR:
        ok = one("\n (MIRROR ", n, ")\n");
        break;
      case PSYNTH_PROB:
        ok = one("\n (PSYNTH_PROB ", n, ")\n");
        break;
      case KLTL_PROB:
        ok = one("\n (KLTL_PROB ", n, ")\n");
        break;
      case DEFINE_PROPERTY:
        ok = str("\n (DEFINE_PROPERTY ") && node(car(n)) && node(cdr(n)) && str(")\n");
        break;
      case INT:
        ok = str("(INT)");
        break;
      case REAL:
        ok = str("(REAL)");
        break;
      case CONTINUOUS:
        ok = str("(CONTINUOUS)");
        break;
      case PLUS_INFINITY:
        ok = str("(PLUS_INFINITY)");
        break;
      case NFUNCTION:
        // The second child gets its own parentheses inside the node's, hence the double closing.
        ok = str("\n(NFUNCTION ") && node(car(n)) && str("(") && node(cdr(n)) && str("))");
        break;
      case NFUNCTION_TYPE:
        ok = str("\n(NFUNCTION_TYPE ") && node(car(n)) && str("(") && node(cdr(n)) && str("))");
        break;
      case FUN:
        ok = str("\n(FUN ") && declarations(n) && str(")\n");
        break;
      case FLOOR:
        ok = one("\n(FLOOR ", n, ")");
        break;
      case INTARRAY:
        ok = two("\n(INTARRAY ", n);
        break;
      case INTARRAY_TYPE:
        ok = two("\n(INTARRAY_TYPE ", n);
        break;
      case AT_NEXT:
        ok = two("\n(AT_NEXT ", n);
        break;
      case AT_LAST:
        ok = two("\n(AT_LAST ", n);
        break;
      default:
        // The core printer ends its own nodes.
        printer_sexp_core_print_node(p_, n, 0);
        return 1;
    }
    // Reached only by the kinds handled above, which all end with this extra newline: INT gives
    // "(INT)" and a line break. After a failed print the newline is left out and 0 is returned.
    return ok && str("\n");
  }

 private:
  int str(const char* s) { return printer_base_print_string(p_, s); }
  int node(node_ptr n) { return printer_base_throw_print_node(p_, n, 0); }
  // For kinds with one operand: cdr is not printed, so a kind that uses it needs two() instead.
  int one(const char* label, node_ptr n, const char* closing) {
    return str(label) && node(car(n)) && str(closing);
  }
  int two(const char* label, node_ptr n) {
    return str(label) && node(car(n)) && node(cdr(n)) && str(")");
  }
  // A declaration section, laid out as the core lays out VAR sections.
  int declarations(node_ptr n) {
    if (car(n) != nullptr && cdr(n) != nullptr) {
      return str("(CAR ") && str("(BDD TO BE PRINTED)") && str(")(CDR ") && node(cdr(n)) &&
             str(")");
    }
    // A section with only a cdr keeps the CDR label, while one with only a car prints that child
    // bare.
    if (cdr(n) != nullptr) return str("(CDR ") && node(cdr(n)) && str(")");
    return node(car(n));
  }

  PrinterBase_ptr p_;
};

}  // namespace

int tabri_print_sexp(PrinterBase_ptr self, node_ptr n, int) {
  return Sexp(self).print(n);
}

namespace {

// The core printer leaves before the new one enters, since both claim the core kinds in the same
// master. From the registration on, the master owns the printer.
void replace(KorvuEnv_ptr env, const char* key, const char* core, PrinterBase_ptr printer) {
  MasterNodeWalker_ptr master = tabri_master(env, key);
  tabri_unregister(master, core);
  tabri_register(master, NODE_WALKER(printer));
}

}  // namespace

PrinterBase_ptr TabriPrinterWff_create(KorvuEnv_ptr env, const char* name) {
  PrinterWffCore_ptr self = ALLOC(PrinterWffCore_TAG, 1);
  printer_wff_core_init(self, env, name, kFirstKind, kKinds);
  // Assigned after the core init, so that the init cannot put the core's own operation back. The
  // struct is the core's with no fields added, so no finalizer of its own is needed. The two
  // creators below follow the same order.
  PRINTER_BASE(self)->print_node = tabri_print_wff;
  return PRINTER_BASE(self);
}

PrinterBase_ptr TabriPrinterIWff_create(KorvuEnv_ptr env, const char* name) {
  PrinterIWffCore_ptr self = ALLOC(PrinterIWffCore_TAG, 1);
  printer_iwff_core_init(self, env, name, kFirstKind, kKinds);
  PRINTER_BASE(self)->print_node = tabri_print_iwff;
  return PRINTER_BASE(self);
}

PrinterBase_ptr TabriPrinterSexp_create(KorvuEnv_ptr env, const char* name) {
  PrinterSexpCore_ptr self = ALLOC(PrinterSexpCore_TAG, 1);
  printer_sexp_core_init(self, env, name, kFirstKind, kKinds);
  PRINTER_BASE(self)->print_node = tabri_print_sexp;
  return PRINTER_BASE(self);
}

void TabriPrintersPkg_init(KorvuEnv_ptr env) {
  PrinterBase_ptr wff = TabriPrinterWff_create(env, "Tabri Printer Wff");
  PrinterBase_ptr iwff = TabriPrinterIWff_create(env, "Tabri Printer IWff");
  PrinterBase_ptr sexp = TabriPrinterSexp_create(env, "Tabri Printer Sexp");
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  // The three replacements run as one protected step, and done is true only if all of them went
  // through.
  const bool done = ErrorMgr_protect(errmgr, [&] {
    replace(env, ENV_WFF_PRINTER, "Core Wff Printer", wff);
    replace(env, ENV_IWFF_PRINTER, "Core IWff Printer", iwff);
    replace(env, ENV_SEXP_PRINTER, "Core Sexp Printer", sexp);
  });
  if (done) return;
  // An error may come after some masters have been changed already, so init ends the program
  // rather than return with a mixture of old and new printers.
  node_pkg_quit(env);
  ErrorMgr_korvu_exit(errmgr, 1);
}

// The names must match those given in init, since the printers are looked up by name.
void TabriPrintersPkg_quit(KorvuEnv_ptr env) {
  tabri_unregister(tabri_master(env, ENV_WFF_PRINTER), "Tabri Printer Wff");
  tabri_unregister(tabri_master(env, ENV_IWFF_PRINTER), "Tabri Printer IWff");
  tabri_unregister(tabri_master(env, ENV_SEXP_PRINTER), "Tabri Printer Sexp");
}
