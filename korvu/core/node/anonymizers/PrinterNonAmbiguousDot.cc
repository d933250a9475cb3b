// Identifiers of anonymization map files: ATOM, NUMBER and DOT only.

#include "korvu/core/node/anonymizers/PrinterNonAmbiguousDot.h"

#include <cstdio>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"

// Writes an identifier tree as text in prefix form, recursing through the base printer for the two
// sides of a DOT. The create function sets up the base record and then installs the print and
// finalize hooks, and destruction runs through the finalize hook. Print steps return zero on
// failure, and the first failure ends the node.
struct PrinterNonAmbiguousDot_TAG {
  PrinterBase_TAG __parent__;
};

static int print_number(PrinterBase_ptr self, const char* fmt, int value) {
  // The widest text, an underscore and the lowest 32-bit integer, takes 12 characters and the
  // final null.
  char text[20];
  const int chars = snprintf(text, sizeof text, fmt, value);
  SNPRINTF_CHECK(chars, sizeof text);
  return printer_base_print_string(self, text);
}

// The leading dot keeps nesting visible: a DOT of a and (b DOT c) prints .a.b,c, while (a DOT b)
// DOT c prints ..a,b,c.
static int printer_non_ambiguous_dot_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
  if (n == nullptr) return 1;
  switch (node_get_type(n)) {
    case ATOM: {
      const char* text = UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(n)));
      if (!printer_base_print_string(self, text)) return 0;
      // A non-null right child is an integer index: atom x with 3 prints x_3, and with zero just
      // x, because zero is stored as null.
      return cdr(n) == nullptr || print_number(self, "_%d", NODE_TO_INT(cdr(n)));
    }
    case NUMBER:
      return print_number(self, "%d", node_get_int(n));
    case DOT: {
      node_ptr suffix = cdr(n);
      const bool dotted_suffix = suffix != nullptr && node_get_type(suffix) == DOT;
      return printer_base_print_string(self, ".") &&
             printer_base_throw_print_node(self, car(n), priority) &&
             (dotted_suffix || printer_base_print_string(self, ",")) &&
             printer_base_throw_print_node(self, suffix, priority);
    }
    default:
      ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)), "%s: not supported type = %d",
                              "printer_anon_map_entry_print_node", node_get_type(n));
  }
}

static void printer_non_ambiguous_dot_finalize(Object_ptr object, void*) {
  PrinterBase_ptr self = PRINTER_BASE(object);
  // The base part is embedded in the record, so it must be released before the memory goes.
  printer_base_deinit(self);
  MMfree(self);
}

PrinterNonAmbiguousDot_ptr PrinterNonAmbiguousDot_create(KorvuEnv_ptr env) {
  PrinterNonAmbiguousDot_ptr self = ALLOC(PrinterNonAmbiguousDot_TAG, 1);
  PrinterBase_ptr base = PRINTER_BASE(self);
  printer_base_init(base, env, "Non ambiguous dot printer", ATOM, DOT - ATOM + 1, true);
  OBJECT(self)->finalize = printer_non_ambiguous_dot_finalize;
  base->print_node = printer_non_ambiguous_dot_print_node;
  return self;
}

void PrinterNonAmbiguousDot_destroy(PrinterNonAmbiguousDot_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
