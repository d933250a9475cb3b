#include "tabri/core/quendle/printers/TranscendentalPrinter.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

struct TranscendentalPrinter {
  PrinterBase_TAG base;
};

const char* keyword(int kind) {
  switch (kind) {
    case SIN_FUN:
      return "sin(";
    case COS_FUN:
      return "cos(";
    case TAN_FUN:
      return "tan(";
    case LN_FUN:
      return "ln(";
    case EXP_FUN:
      return "exp(";
    case POW_FUN:
      return "pow(";
    case ASIN_FUN:
      return "asin(";
    case ACOS_FUN:
      return "acos(";
    case ATAN_FUN:
      return "atan(";
    case SQRT_FUN:
      return "sqrt(";
    default:
      return nullptr;
  }
}

int print(PrinterBase_ptr self, node_ptr n, int) {
  const int kind = node_get_type(n);
  if (kind == PI_CONST) return printer_base_print_string(self, "PI");
  const char* opening = keyword(kind);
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
  auto* self = reinterpret_cast<TranscendentalPrinter*>(object);
  printer_base_deinit(&self->base);
  MMfree(self);
}

const struct {
  const char* master;
  const char* name;
} kRegistrations[] = {{ENV_WFF_PRINTER, "Transcendental Printer"},
                      {ENV_IWFF_PRINTER, "Transcendental IPrinter"},
                      {ENV_SEXP_PRINTER, "Transcendental Sexp Printer"}};

}  // namespace

PrinterBase_ptr TranscendentalPrinter_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(TranscendentalPrinter, 1);
  printer_base_init(&self->base, env, name, TRANSCENDENTAL_FIRST_KIND, TRANSCENDENTAL_KINDS_NUM,
                    false);
  OBJECT(self)->finalize = finalize;
  self->base.print_node = print;
  return &self->base;
}

void TranscendentalPrinter_destroy(PrinterBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void TranscendentalPrinterPkg_init(KorvuEnv_ptr env) {
  for (const auto& r : kRegistrations) {
    tabri_register(tabri_master(env, r.master),
                   NODE_WALKER(TranscendentalPrinter_create(env, r.name)));
  }
}

void TranscendentalPrinterPkg_quit(KorvuEnv_ptr env) {
  for (const auto& r : kRegistrations) {
    tabri_unregister(tabri_master(env, r.master), r.name);
  }
}
