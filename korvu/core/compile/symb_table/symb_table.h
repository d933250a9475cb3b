// The symbol-table package: the environment's symbol table, the shared type
// instances and the tables that keep word and array types unique, and the
// ready iterator filters.
#ifndef KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_TABLE_PKG_H
#define KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_TABLE_PKG_H

#include "korvu/core/compile/symb_table/SymbType.h"

// Declares the life cycle of the symbol-table package, the getters for its types and the filters
// for walking symbols. A caller runs SymbTablePkg_init on an environment, then asks for types as
// often as it likes. The types stay property of the package until SymbTablePkg_quit, so callers
// must not destroy them.
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;

void SymbTablePkg_init(KorvuEnv_ptr env);
void SymbTablePkg_quit(KorvuEnv_ptr env);

// These getters return the one instance stored in the environment, so repeated calls give the same
// pointer. SymbTablePkg_clock_inner_type is the exception in form: it picks the integer or real
// type by the time domain.
SymbType_ptr SymbTablePkg_no_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_statement_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_boolean_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_pure_symbolic_enum_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_int_symbolic_enum_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_pure_int_enum_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_integer_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_real_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_continuous_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_clock_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_clock_inner_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_boolean_set_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_integer_set_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_real_set_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_symbolic_set_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_integer_symbolic_set_type(KorvuEnv_ptr env);
SymbType_ptr SymbTablePkg_error_type(KorvuEnv_ptr env);

// Created on first request and then reused: asking twice for unsigned width 8 gives one pointer.
// Widths and bounds are not checked here.
SymbType_ptr SymbTablePkg_unsigned_word_type(KorvuEnv_ptr env, int width);
SymbType_ptr SymbTablePkg_signed_word_type(KorvuEnv_ptr env, int width);
SymbType_ptr SymbTablePkg_wordarray_type(KorvuEnv_ptr env, int awidth, SymbType_ptr subtype);
SymbType_ptr SymbTablePkg_array_type(SymbType_ptr subtype, int lower, int upper);
SymbType_ptr SymbTablePkg_intarray_type(KorvuEnv_ptr env, SymbType_ptr subtype);

// The filters return true to keep a symbol. In the two layer versions the last argument must be
// the symbol table; the others ignore it.
bool SymbTableIterFilterFun_take_sf_i_symbols(SymbTable_ptr st, node_ptr sym, void* arg);
bool SymbTableIterFilterFun_take_sf_symbols(SymbTable_ptr st, node_ptr sym, void* arg);
bool SymbTableIterFilterFun_take_i_symbols(SymbTable_ptr st, node_ptr sym, void* arg);
bool SymbTableIterFilterFun_skip_var_array_elems(SymbTable_ptr st, node_ptr sym, void* arg);
bool SymbTableIterFilterFun_take_bool_vars(SymbTable_ptr st, node_ptr sym, void* arg);
bool SymbLayerIterFilterFun_skip_var_array_elems(SymbLayer_ptr layer, node_ptr sym, void* arg);
bool SymbLayerIterFilterFun_take_bool_vars(SymbLayer_ptr layer, node_ptr sym, void* arg);

#endif
