/*
 * Prints parameter-synthesis nodes on behalf of a master printer. The kind of the node and the
 * sexp flag fixed at creation decide the text, and child nodes go back through the base printer,
 * so kinds outside this range can be printed elsewhere. A step that returns 0 ends its && chain,
 * and the node then counts as not printed.
 */
#include "tabri/core/psynth/param/PrinterPSynth.h"

#include <vector>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/psynth/param/PrinterPSynth_private.h"
#include "tabri/core/psynth/param/psynthKinds.h"

namespace {

int text(PrinterBase_ptr p, const char* s) {
  return printer_base_print_string(p, s);
}

int sub(PrinterBase_ptr p, node_ptr n) {
  return printer_base_throw_print_node(p, n, 0);
}

// The parameters of a problem, in the order the user wrote them: the reader
// keeps the list newest first, like every list it builds, and a written
// problem must read back as the same problem.
int parameters(PrinterBase_ptr p, node_ptr list) {
  std::vector<node_ptr> values;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) values.push_back(car(l));
  // Walks from the oldest entry to the newest, with a separator after each but the last: the
  // stored list c, b, a prints as "a, b, c". An empty list prints nothing and succeeds.
  for (size_t i = values.size(); i-- > 0;) {
    if (!sub(p, values[i]) || (i > 0 && !text(p, ", "))) return 0;
  }
  return 1;
}

int print_node(PrinterBase_ptr base, node_ptr n, int) {
  auto* self = reinterpret_cast<PrinterPSynth_ptr>(base);
  const int kind = node_get_type(n);
  switch (kind) {
    case PSYNTH_PROB_BODY:
      if (self->sexp) {
        return text(base, "(PSYNTH_PROB_BODY ") && sub(base, car(n)) && sub(base, cdr(n)) &&
               text(base, ")\n");
      }
      // Infix form writes the cdr first and then the braces, whereas the s-expression keeps the
      // order of the node.
      return sub(base, cdr(n)) && text(base, " := { ") && sub(base, car(car(n))) &&
             sub(base, cdr(car(n))) && text(base, " }");
    case PSYNTH_PROB_VALID:
    case PSYNTH_PROB_SAT: {
      const bool valid = kind == PSYNTH_PROB_VALID;
      if (self->sexp) {
        return text(base, "\n ") &&
               text(base, valid ? "(PSYNTH_PROB_VALID " : "(PSYNTH_PROB_SAT ") &&
               sub(base, car(n)) && sub(base, cdr(n)) && text(base, ")\n");
      }
      // Only the infix form restores the written order of the parameters; the s-expression prints
      // the list as stored.
      return parameters(base, car(n)) && text(base, " | ") && text(base, valid ? "VALID" : "SAT") &&
             sub(base, cdr(n));
    }
    case MONONONE:
      return text(base, "MONONONE");
    case MONOPOS:
      return text(base, "MONOPOS");
    case MONONEG:
      return text(base, "MONONEG");
    default:
      ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                              "printer_psynth_print_node: not supported type = %d", kind);
  }
  return 0;
}

void finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<PrinterPSynth_ptr>(object);
  // The base part is torn down before the memory that contains it is freed.
  printer_psynth_deinit(self);
  MMfree(self);
}

}  // namespace

void printer_psynth_init(PrinterPSynth_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num, bool sexp) {
  // The base is initialised first, so that the function pointers set after it are the ones that
  // remain.
  printer_base_init(&self->__parent__, env, name, low, num, false);
  OBJECT(self)->finalize = finalize;
  self->__parent__.print_node = print_node;
  self->sexp = sexp;
}

void printer_psynth_deinit(PrinterPSynth_ptr self) {
  printer_base_deinit(&self->__parent__);
}

PrinterPSynth_ptr PrinterPSynth_create(KorvuEnv_ptr env, const char* name, bool sexp) {
  auto* self = ALLOC(PrinterPSynth_TAG, 1);
  // The range starts at 3600 and spans 7 kinds, 3600 to 3606.
  printer_psynth_init(self, env, name, PSYNTH_FIRST_KIND, PSYNTH_KINDS_NUM, sexp);
  return self;
}

PrinterPSynth_ptr PrinterPSynth_create_wff(KorvuEnv_ptr env, const char* name) {
  return PrinterPSynth_create(env, name, false);
}

PrinterPSynth_ptr PrinterPSynth_create_sexp(KorvuEnv_ptr env, const char* name) {
  return PrinterPSynth_create(env, name, true);
}
