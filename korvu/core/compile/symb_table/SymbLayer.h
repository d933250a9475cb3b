// A named group of declarations of a symbol table, created, committed to
// encodings and removed as a whole. Layers share their table's SymbCache.
#ifndef KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_LAYER_H
#define KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_LAYER_H

#include "korvu/core/compile/symb_table/SymbCache.h"
#include "korvu/core/set/Set.h"

// Declares how a symbol table hands its layers around and what may be done with them. A layer is
// created on a cache, given a place among its siblings by SymbLayer_must_insert_before, filled
// through the declare functions and read back through a cursor. The can_declare questions come
// before a declaration whose name may already be taken. The cursor cycle is SymbLayer_gen_iter, an
// optional filter, then a test for the end before each symbol is fetched and the cursor moved on.
typedef struct SymbLayer_TAG* SymbLayer_ptr;
// An unchecked cast. The table keeps its layers in node lists as node_ptr, so this is how an
// element becomes a layer again, and the caller must know that the element is one.
#define SYMB_LAYER(x) (reinterpret_cast<SymbLayer_ptr>(x))

enum SymbLayerInsertPolicy {
  SYMB_LAYER_POS_DEFAULT_ZERO = 0,  // read as SYMB_LAYER_POS_DEFAULT
  SYMB_LAYER_POS_FORCE_TOP = 1,
  SYMB_LAYER_POS_TOP = 2,
  SYMB_LAYER_POS_DEFAULT = 3,
  SYMB_LAYER_POS_BOTTOM = 4,
};

// Takes the layer, the candidate symbol and the arg stored in the iterator beside the function.
// Its result decides whether the symbol is part of the walk.
typedef bool (*SymbLayerIterFilterFun)(const SymbLayer_ptr layer, const node_ptr sym, void* arg);

// A plain value without resources of its own. The functions that take it by value work on a copy,
// so the caller's cursor stays where it was.
struct SymbLayerIter {
  uint32_t index;
  uint32_t mask;
  SymbLayerIterFilterFun filter;
  void* arg;
};

SymbLayer_ptr SymbLayer_create(const char* name, SymbLayerInsertPolicy policy, SymbCache_ptr cache);
// Used by the table to drop one layer while the table itself lives on. The raw form below serves a
// table that is being finalized and a new layer that found no place.
void SymbLayer_destroy(SymbLayer_ptr self);
void SymbLayer_destroy_raw(SymbLayer_ptr self);

KorvuEnv_ptr SymbLayer_get_environment(const SymbLayer_ptr self);
const char* SymbLayer_get_name(const SymbLayer_ptr self);
void SymbLayer_set_name(SymbLayer_ptr self, const char* name);
SymbLayerInsertPolicy SymbLayer_get_insert_policy(const SymbLayer_ptr self);
// SymbTable_create_layer puts a new layer before the first one for which this holds, and is ready
// for it to throw.
bool SymbLayer_must_insert_before(const SymbLayer_ptr self, const SymbLayer_ptr other);
void SymbLayer_committed_to_enc(SymbLayer_ptr self);
void SymbLayer_removed_from_enc(SymbLayer_ptr self);

bool SymbLayer_can_declare_var(const SymbLayer_ptr self, const node_ptr name);
bool SymbLayer_can_declare_define(const SymbLayer_ptr self, const node_ptr name);
bool SymbLayer_can_declare_parameter(const SymbLayer_ptr self, const node_ptr name);
bool SymbLayer_can_declare_array_define(const SymbLayer_ptr self, const node_ptr name);
bool SymbLayer_can_declare_variable_array(const SymbLayer_ptr self, const node_ptr name);
bool SymbLayer_can_declare_function(const SymbLayer_ptr self, const node_ptr name);
bool SymbLayer_can_declare_constant(const SymbLayer_ptr self, const node_ptr name);

// When SymbTable_copy redeclares a variable it passes a fresh copy of the type, so that two tables
// do not hold the same type object.
void SymbLayer_declare_state_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type);
void SymbLayer_declare_input_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type);
void SymbLayer_declare_frozen_var(SymbLayer_ptr self, node_ptr var, SymbType_ptr type);
void SymbLayer_declare_variable_array(SymbLayer_ptr self, node_ptr name, SymbType_ptr type);
void SymbLayer_declare_define(SymbLayer_ptr self, node_ptr name, node_ptr context, node_ptr body);
void SymbLayer_declare_parameter(SymbLayer_ptr self, node_ptr formal, node_ptr context,
                                 node_ptr actual);
void SymbLayer_declare_array_define(SymbLayer_ptr self, node_ptr name, node_ptr context,
                                    node_ptr body);
void SymbLayer_declare_function(SymbLayer_ptr self, node_ptr name, node_ptr context,
                                SymbType_ptr type);
void SymbLayer_declare_constant(SymbLayer_ptr self, node_ptr name);
void SymbLayer_redeclare_state_as_frozen_var(SymbLayer_ptr self, node_ptr var);

void SymbLayer_remove_var(SymbLayer_ptr self, node_ptr var);
void SymbLayer_remove_define(SymbLayer_ptr self, node_ptr name);
void SymbLayer_remove_function(SymbLayer_ptr self, node_ptr name);
void SymbLayer_remove_variable_array(SymbLayer_ptr self, node_ptr name);
void SymbLayer_remove_symbol(SymbLayer_ptr self, node_ptr sym);

int SymbLayer_get_symbols_num(const SymbLayer_ptr self);
int SymbLayer_get_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_constants_num(const SymbLayer_ptr self);
int SymbLayer_get_state_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_bool_state_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_frozen_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_bool_frozen_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_input_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_bool_input_vars_num(const SymbLayer_ptr self);
int SymbLayer_get_defines_num(const SymbLayer_ptr self);
int SymbLayer_get_functions_num(const SymbLayer_ptr self);
int SymbLayer_get_parameters_num(const SymbLayer_ptr self);
int SymbLayer_get_array_defines_num(const SymbLayer_ptr self);
int SymbLayer_get_variable_arrays_num(const SymbLayer_ptr self);

bool SymbLayer_is_symbol_in_layer(SymbLayer_ptr self, const node_ptr name);
bool SymbLayer_is_variable_in_layer(SymbLayer_ptr self, const node_ptr name);

// The mask is made of STT_ bits, with STT_ALL for a walk over the whole layer. Call this before
// the other iterator functions, as it sets up the cursor they read.
void SymbLayer_gen_iter(const SymbLayer_ptr self, SymbLayerIter* iter, uint32_t mask);
void SymbLayer_iter_next(const SymbLayer_ptr self, SymbLayerIter* iter);
void SymbLayer_iter_set_filter(const SymbLayer_ptr self, SymbLayerIter* iter,
                               SymbLayerIterFilterFun filter, void* arg);
bool SymbLayer_iter_is_end(const SymbLayer_ptr self, const SymbLayerIter* iter);
node_ptr SymbLayer_iter_get_symbol(const SymbLayer_ptr self, const SymbLayerIter* iter);
Set_t SymbLayer_iter_to_set(const SymbLayer_ptr self, SymbLayerIter iter);
NodeList_ptr SymbLayer_iter_to_list(const SymbLayer_ptr self, SymbLayerIter iter);
unsigned int SymbLayer_iter_count(const SymbLayer_ptr self, SymbLayerIter iter);
bool SymbLayer_iter_filter_out_var_array_elems(const SymbLayer_ptr layer, const node_ptr sym,
                                               void* arg);

#endif
