/*
 * Prints transcendental function applications either in the model language or as s-expressions.
 * One table holds the opening text for both syntaxes, and one print routine adds the operands and
 * the closing bracket, sending operands back through the base class so that any kind of expression
 * can be nested. The syntax is fixed when a printer is created. The package creates one printer
 * for each row of the registration table, and its quit walks the same table to remove them.
 */
#include "tabri/core/quendle/printers/TranscendentalPrinter.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "tabri/core/quendle/printers/TranscendentalPrinter_private.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

// The base has to come first, because print and finalize cast the base or object pointer back to
// this struct to reach the syntax.
struct TranscendentalPrinter {
  PrinterBase_TAG base;
  TranscendentalSyntax syntax;
};

// The text before a function's operands, in each syntax.
struct Opening {
  int kind;
  const char* model;
  const char* sexp;
};

// PI_CONST has no row, since it takes no operands and print handles it before the lookup. The
// s-expression texts start with a newline, so each nested application begins on a line of its own.
const Opening kOpenings[] = {
    {SIN_FUN, "sin(", "\n(SIN_FUN "},    {COS_FUN, "cos(", "\n(COS_FUN "},
    {TAN_FUN, "tan(", "\n(TAN_FUN "},    {LN_FUN, "ln(", "\n(LN_FUN "},
    {EXP_FUN, "exp(", "\n(EXP_FUN "},    {POW_FUN, "pow(", "\n(POW_FUN "},
    {ASIN_FUN, "asin(", "\n(ASIN_FUN "}, {ACOS_FUN, "acos(", "\n(ACOS_FUN "},
    {ATAN_FUN, "atan(", "\n(ATAN_FUN "}, {SQRT_FUN, "sqrt(", "\n(SQRT_FUN "},
};

// Searches the table from the top and gives null for a kind without a row, which print turns into
// an internal error.
const char* opening(int kind, TranscendentalSyntax syntax) {
  for (const Opening& o : kOpenings) {
    if (o.kind == kind) return syntax == TRANSCENDENTAL_SYNTAX_SEXP ? o.sexp : o.model;
  }
  return nullptr;
}

// Follows the printer convention that zero means failure: the first piece that fails ends the
// printing, and the last piece's answer is the result. With operands x and 2, pow is written as
// "pow(", x, ",", 2 and ")".
int print(PrinterBase_ptr base, node_ptr n, int) {
  const TranscendentalSyntax syntax = reinterpret_cast<TranscendentalPrinter*>(base)->syntax;
  const int kind = node_get_type(n);
  if (kind == PI_CONST) {
    return printer_base_print_string(base,
                                     syntax == TRANSCENDENTAL_SYNTAX_SEXP ? "\nPI_CONST" : "PI");
  }
  const char* text = opening(kind, syntax);
  if (text == nullptr) {
    // The code below needs a text, so it relies on this call not returning.
    ErrorMgr_internal_error(node_env_error_mgr(node_env_of(base)),
                            "transcendental_printer_print_node: not supported type = %d", kind);
  }
  if (printer_base_print_string(base, text) == 0) return 0;
  if (printer_base_throw_print_node(base, car(n), 0) == 0) return 0;
  if (kind == POW_FUN) {
    if (printer_base_print_string(base, ",") == 0) return 0;
    if (printer_base_throw_print_node(base, cdr(n), 0) == 0) return 0;
  }
  return printer_base_print_string(base, ")");
}

void finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<TranscendentalPrinter*>(object);
  printer_base_deinit(&self->base);
  MMfree(self);
}

// Start-up and quit share this table, so a printer is always removed from the same master and by
// the same name it was registered with.
const struct {
  const char* master;
  const char* name;
} kRegistrations[] = {{ENV_WFF_PRINTER, "Transcendental Printer"},
                      {ENV_IWFF_PRINTER, "Transcendental IPrinter"},
                      {ENV_SEXP_PRINTER, "Transcendental Sexp Printer"}};

}  // namespace

PrinterBase_ptr transcendental_printer_create(KorvuEnv_ptr env, const char* name,
                                              TranscendentalSyntax syntax) {
  auto* self = ALLOC(TranscendentalPrinter, 1);
  printer_base_init(&self->base, env, name, TRANSCENDENTAL_FIRST_KIND, TRANSCENDENTAL_KINDS_NUM,
                    false);
  OBJECT(self)->finalize = finalize;
  self->base.print_node = print;
  // The base initialisation knows nothing of the syntax, so it must be set here, before the
  // printer is handed out.
  self->syntax = syntax;
  return &self->base;
}

PrinterBase_ptr TranscendentalPrinter_create(KorvuEnv_ptr env, const char* name) {
  return transcendental_printer_create(env, name, TRANSCENDENTAL_SYNTAX_MODEL);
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
