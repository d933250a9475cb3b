// The model-syntax printers of the core kinds: PrinterWffCore writes
// expressions with priorities and brackets, PrinterIWffCore additionally
// lays out case blocks over indented lines.
#ifndef KORVU_CORE_NODE_PRINTERS_PRINTER_WFF_CORE_H
#define KORVU_CORE_NODE_PRINTERS_PRINTER_WFF_CORE_H

#include "korvu/core/node/printers/PrinterBase.h"

typedef struct PrinterWffCore_TAG* PrinterWffCore_ptr;
typedef struct PrinterIWffCore_TAG* PrinterIWffCore_ptr;

#define PRINTER_WFF_CORE(x) (reinterpret_cast<PrinterWffCore_ptr>(x))
#define PRINTER_IWFF_CORE(x) (reinterpret_cast<PrinterIWffCore_ptr>(x))

PrinterWffCore_ptr PrinterWffCore_create(KorvuEnv_ptr env, const char* name);
void PrinterWffCore_destroy(PrinterWffCore_ptr self);
PrinterIWffCore_ptr PrinterIWffCore_create(KorvuEnv_ptr env, const char* name);
void PrinterIWffCore_destroy(PrinterIWffCore_ptr self);

// Whether n is the choice the readers build for min(x, y) (x < y ? x : y),
// max(x, y) (x < y ? y : x) or abs(x) (x >= x - x ? x : -x), each operand
// met in every place as one node or as equal copies of it (a bounded
// comparison: large copies are not recognised). Sets the call's name and
// its operands, y null for abs. The printers write such a choice as the
// call, which reads back to the same form: written as a choice, each
// operand would be written twice or more, and nested calls once per path.
bool PrinterWffCore_choice_call(node_ptr n, const char** name, node_ptr* x, node_ptr* y);

// Simplification rebuilds such a choice as a two-entry case of the same
// shape, which the printers write as a case block naming each operand
// twice: nested calls double the text with each level. f with each case
// that is a choice above taken back to the choice, so that it prints as
// the call. The walk enters every node but the leaves and names (an array
// index stays as it is); shared nodes are rewritten once, and nodes with
// nothing to rewrite below them are kept as they are. The result's new
// nodes belong to nodes.
node_ptr PrinterWffCore_choices_as_calls(NodeMgr_ptr nodes, node_ptr f);

#endif
