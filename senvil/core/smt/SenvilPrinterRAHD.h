// Formulas in the syntax of the RAHD real-algebra solver, for debugging:
// a printer walker over the core node kinds, the rewriting of an expression
// into the shape it prints, and the dump of a formula with its variables.
#ifndef SENVIL_CORE_SMT_SENVIL_PRINTER_RAHD_H
#define SENVIL_CORE_SMT_SENVIL_PRINTER_RAHD_H

#include <cstdio>

#include "korvu/core/node/printers/PrinterBase.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct node_TAG* node_ptr;

// A new printer walker (destroyed with SenvilPrinterRAHD_destroy, or by the
// master printer it is registered in). Printing a kind it has no syntax for
// raises an internal error through the error manager.
PrinterBase_ptr SenvilPrinterRAHD_create(KorvuEnv_ptr env, const char* name);
void SenvilPrinterRAHD_destroy(PrinterBase_ptr self);
void sen_vil_printer_rahd_init(PrinterBase_ptr self, KorvuEnv_ptr env, const char* name,
                               int first_kind, size_t kinds);
void sen_vil_printer_rahd_deinit(PrinterBase_ptr self);
// 1 on success, 0 when a write failed.
int sen_vil_printer_rahd_print_node(PrinterBase_ptr self, node_ptr n, int priority);

// Bits as comparisons with 0 and 1, negated atoms and predicates as their
// complements; a negation of anything else is an internal error.
node_ptr senvil_utils_expr_to_rahd(KorvuEnv_ptr env, node_ptr expr);
// The formula (converted) to formula, its variables (each followed by a
// blank) to variables; no line ends.
void senvil_utils_dump_rahd(KorvuEnv_ptr env, node_ptr expr, FILE* formula, FILE* variables);

#endif
