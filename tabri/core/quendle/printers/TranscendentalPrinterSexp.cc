#include "tabri/core/quendle/printers/TranscendentalPrinterSexp.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"

namespace {

const char* label(int kind) {
  switch (kind) {
    case SIN_FUN:
      return "\n(SIN_FUN ";
    case COS_FUN:
      return "\n(COS_FUN ";
    case TAN_FUN:
      return "\n(TAN_FUN ";
    case LN_FUN:
      return "\n(LN_FUN ";
    case EXP_FUN:
      return "\n(EXP_FUN ";
    case POW_FUN:
      return "\n(POW_FUN ";
    case ASIN_FUN:
      return "\n(ASIN_FUN ";
    case ACOS_FUN:
      return "\n(ACOS_FUN ";
    case ATAN_FUN:
      return "\n(ATAN_FUN ";
    case SQRT_FUN:
      return "\n(SQRT_FUN ";
    default:
      return nullptr;
  }
}

int print(PrinterBase_ptr self, node_ptr n, int) {
  const int kind = node_get_type(n);
  if (kind == PI_CONST) return printer_base_print_string(self, "\nPI_CONST");
  const char* opening = label(kind);
  if (opening == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                            "transcendental_printer_print_node: not supported type = %d", kind);
  }
  if (printer_base_print_string(self, opening) == 0) return 0;
  if (printer_base_throw_print_node(self, car(n), 0) == 0) return 0;
  if (kind == POW_FUN) {
    if (printer_base_print_string(self, ",") == 0) return 0;
    if (printer_base_throw_print_node(self, cdr(n), 0) == 0) return 0;
  }
  return printer_base_print_string(self, ")");
}

void finalize(Object_ptr object, void*) {
  printer_base_deinit(PRINTER_BASE(object));
  MMfree(object);
}

}  // namespace

PrinterBase_ptr TranscendentalPrinterSexp_create(KorvuEnv_ptr env, const char* name) {
  PrinterBase_ptr self = ALLOC(PrinterBase_TAG, 1);
  printer_base_init(self, env, name, TRANSCENDENTAL_FIRST_KIND, TRANSCENDENTAL_KINDS_NUM, false);
  OBJECT(self)->finalize = finalize;
  self->print_node = print;
  return self;
}

void TranscendentalPrinterSexp_destroy(PrinterBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
