// Resolution of a name written in a module instance into the fully
// qualified name the symbol table knows, with the kinds that name denotes.
#ifndef KORVU_CORE_COMPILE_SYMB_TABLE_RESOLVE_SYMBOL_H
#define KORVU_CORE_COMPILE_SYMB_TABLE_RESOLVE_SYMBOL_H

#include <cstdio>

#include "korvu/core/node/node.h"

// Offers an opaque resolver that is created once and can be used for many names.
// ResolveSymbol_resolve comes first; the queries then report on that name until the next call
// overwrites the answer. Callers usually test ResolveSymbol_is_error before trusting the kind
// predicates, since several of those can be true at once.
typedef struct ResolveSymbol_TAG* ResolveSymbol_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct MasterPrinter_TAG* MasterPrinter_ptr;

ResolveSymbol_ptr ResolveSymbol_create();
void ResolveSymbol_destroy(ResolveSymbol_ptr self);
node_ptr ResolveSymbol_resolve(ResolveSymbol_ptr self, SymbTable_ptr st, node_ptr name,
                               node_ptr context);
bool ResolveSymbol_is_undefined(ResolveSymbol_ptr self);
bool ResolveSymbol_is_defined(ResolveSymbol_ptr self);
bool ResolveSymbol_is_ambiguous(ResolveSymbol_ptr self);
bool ResolveSymbol_is_error(ResolveSymbol_ptr self);
bool ResolveSymbol_is_var(ResolveSymbol_ptr self);
bool ResolveSymbol_is_define(ResolveSymbol_ptr self);
bool ResolveSymbol_is_array_def(ResolveSymbol_ptr self);
bool ResolveSymbol_is_array(ResolveSymbol_ptr self);
bool ResolveSymbol_is_parameter(ResolveSymbol_ptr self);
bool ResolveSymbol_is_function(ResolveSymbol_ptr self);
bool ResolveSymbol_is_constant(ResolveSymbol_ptr self);
node_ptr ResolveSymbol_get_resolved_name(ResolveSymbol_ptr self);
// Gives null when there is no error; otherwise the caller frees the string.
char* ResolveSymbol_get_error_message(ResolveSymbol_ptr self, MasterPrinter_ptr printer);
void ResolveSymbol_print_error_message(ResolveSymbol_ptr self, MasterPrinter_ptr printer,
                                       FILE* stream);
// Raises even when the last resolution succeeded, with an empty message, so test for an error
// first.
[[noreturn]] void ResolveSymbol_throw_error(ResolveSymbol_ptr self, KorvuEnv_ptr env);

#endif
