// The table-wide store of declared symbols: kind, type, body and context of
// each, the symbols in declaration order, counters and triggers. Used only
// by SymbTable and SymbLayer.
#ifndef KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_CACHE_H
#define KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_CACHE_H

#include <cstdint>

#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/utils/NodeList.h"

// Lets symbol layers declare, query, walk and remove names in one store shared by the whole table.
// A symbol enters through the function for its kind, and the layer then notes its own position in
// the symbol's record, except for constants. Queries and iterators work on those records, with
// kinds combined into bit masks to select several at once. Whatever a caller still needs from a
// record, such as the type or the position, it has to read before it calls a remove function.
typedef struct SymbCache_TAG* SymbCache_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

// The basic kinds are single bits, so a set of kinds is their bitwise or and membership is one
// AND. The combined values follow from that: STT_SF_VAR is 2 + 8 = 10, STT_VAR is 2 + 4 + 8 = 14,
// STT_VAR_FUNCTION is 14 + 128 = 142, and STT_ALL is the sum of all nine bits, 511. A new basic
// kind needs the next free bit and a wider STT_ALL.
enum SymbKind : uint32_t {
  STT_NONE = 0,
  STT_CONSTANT = 1,
  STT_STATE_VAR = 2,
  STT_INPUT_VAR = 4,
  STT_FROZEN_VAR = 8,
  STT_DEFINE = 16,
  STT_ARRAY_DEFINE = 32,
  STT_PARAMETER = 64,
  STT_FUNCTION = 128,
  STT_VARIABLE_ARRAY = 256,
  STT_SF_VAR = 10,
  STT_VAR = 14,
  STT_VAR_FUNCTION = 142,
  STT_ALL = 511,
};

// These are consecutive numbers, not bits, so they can't be combined: a function interested in two
// actions needs one SymbCache_add_trigger call for each.
enum SymbTableTriggerAction {
  ST_TRIGGER_SYMBOL_ADD = 0,
  ST_TRIGGER_SYMBOL_REMOVE = 1,
  ST_TRIGGER_SYMBOL_REDECLARE = 2
};

// The const applies to the pointers and not to what they point to, so the signature doesn't stop a
// trigger from changing the table.
typedef void (*SymbTableTriggerFun)(const SymbTable_ptr st, const node_ptr sym,
                                    SymbTableTriggerAction action, void* arg);
typedef bool (*SymbTableIterFilterFun)(const SymbTable_ptr st, const node_ptr sym, void* arg);

// A plain value that the caller provides, usually on the stack; copying it gives a second,
// independent cursor. The field st has the type the filter expects as its first argument, which
// the iterator functions don't receive as a parameter.
struct SymbTableIter {
  uint32_t index;
  uint32_t mask;
  SymbTableIterFilterFun filter;
  SymbTable_ptr st;
  void* arg;
};

// The environment given here is what SymbCache_get_environment hands to each new layer, which
// takes its logger, printer, error manager and string manager from it.
SymbCache_ptr SymbCache_create(SymbTable_ptr symb_table, KorvuEnv_ptr env);
void SymbCache_destroy(SymbCache_ptr self);
KorvuEnv_ptr SymbCache_get_environment(const SymbCache_ptr self);

// SymbLayer calls this only after checking that the name is undeclared, and it reads whether the
// type is boolean beforehand, because the type is handed over with the declaration.
void SymbCache_new_state_var(SymbCache_ptr self, node_ptr var, SymbType_ptr type);
void SymbCache_new_input_var(SymbCache_ptr self, node_ptr var, SymbType_ptr type);
void SymbCache_new_frozen_var(SymbCache_ptr self, node_ptr var, SymbType_ptr type);
void SymbCache_new_variable_array(SymbCache_ptr self, node_ptr name, SymbType_ptr type);
void SymbCache_new_define(SymbCache_ptr self, node_ptr name, node_ptr context, node_ptr body);
void SymbCache_new_parameter(SymbCache_ptr self, node_ptr formal, node_ptr context,
                             node_ptr actual);
void SymbCache_new_array_define(SymbCache_ptr self, node_ptr name, node_ptr context, node_ptr body);
void SymbCache_new_function(SymbCache_ptr self, node_ptr name, node_ptr context, SymbType_ptr type);
// Several layers may declare the same constant, so a name already known as a constant can arrive
// here.
void SymbCache_new_constant(SymbCache_ptr self, node_ptr name);
void SymbCache_redeclare_state_as_frozen_var(SymbCache_ptr self, node_ptr var);
// Makes room for that many more symbols, so that declaring them grows no
// table on the way.
void SymbCache_reserve(SymbCache_ptr self, uint64_t more);

void SymbCache_remove_var(SymbCache_ptr self, node_ptr var);
void SymbCache_remove_define(SymbCache_ptr self, node_ptr define);
void SymbCache_remove_function(SymbCache_ptr self, node_ptr fun);
void SymbCache_remove_parameter(SymbCache_ptr self, node_ptr formal);
void SymbCache_remove_variable_array(SymbCache_ptr self, node_ptr name);
void SymbCache_remove_constant(SymbCache_ptr self, node_ptr constant);
// The array is a layer's own symbol array, so it can contain null entries where symbols were
// removed earlier. A layer that never held a symbol passes a null array with size 0.
void SymbCache_remove_symbols(SymbCache_ptr self, const node_ptr* symbols, uint32_t size);

// SymbLayer only inspects the returned type and doesn't destroy it.
SymbType_ptr SymbCache_get_var_type(const SymbCache_ptr self, node_ptr name);
SymbType_ptr SymbCache_get_variable_array_type(const SymbCache_ptr self, node_ptr name);
SymbType_ptr SymbCache_get_function_type(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_function_context(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_define_body(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_define_context(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_define_flatten_body(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_actual_parameter(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_actual_parameter_context(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_flatten_actual_parameter(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_array_define_body(const SymbCache_ptr self, node_ptr name);
node_ptr SymbCache_get_array_define_context(const SymbCache_ptr self, node_ptr name);
// Returns the kind bit, not the value type, which comes from SymbCache_get_var_type. Layers test
// the result against masks such as STT_VAR and also compare it with single kinds.
SymbKind SymbCache_get_symbol_type(const SymbCache_ptr self, node_ptr name);

// Where a declared symbol other than a constant sits in its layer: the
// layer and the symbol's index in the layer's array plus one. Constants,
// which several layers may share, are the layers' own business. Kept with
// the symbol's record, so that a layer needs no table of its own for them.
void SymbCache_set_layer_position(SymbCache_ptr self, node_ptr name, const void* layer,
                                  uint32_t position);
// The position of the name in the layer, or 0 when the name is not declared
// there (constants included).
uint32_t SymbCache_get_layer_position(const SymbCache_ptr self, node_ptr name, const void* layer);

bool SymbCache_is_symbol_state_var(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_frozen_var(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_state_frozen_var(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_input_var(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_var(const SymbCache_ptr self, node_ptr name);
// Answers for the whole table, so a layer that relies on it also refuses names that another layer
// has declared.
bool SymbCache_is_symbol_declared(const SymbCache_ptr self, node_ptr name);
// Layers ask this to decide where a symbol's position is kept, so a symbol has to be declared here
// before its layer records the position.
bool SymbCache_is_symbol_constant(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_define(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_function(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_parameter(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_array_define(const SymbCache_ptr self, node_ptr name);
bool SymbCache_is_symbol_variable_array(const SymbCache_ptr self, node_ptr name);
bool SymbCache_list_contains_input_var(const SymbCache_ptr self, NodeList_ptr list);
bool SymbCache_list_contains_state_frozen_var(const SymbCache_ptr self, NodeList_ptr list);
bool SymbCache_list_contains_undef_var(const SymbCache_ptr self, NodeList_ptr list);
bool SymbCache_is_symbol_array_var_element(const SymbCache_ptr self, node_ptr name);

int SymbCache_get_constants_num(const SymbCache_ptr self);
int SymbCache_get_state_vars_num(const SymbCache_ptr self);
int SymbCache_get_frozen_vars_num(const SymbCache_ptr self);
int SymbCache_get_input_vars_num(const SymbCache_ptr self);
int SymbCache_get_defines_num(const SymbCache_ptr self);
int SymbCache_get_functions_num(const SymbCache_ptr self);
int SymbCache_get_parameters_num(const SymbCache_ptr self);
int SymbCache_get_array_defines_num(const SymbCache_ptr self);
int SymbCache_get_variable_arrays_num(const SymbCache_ptr self);
int SymbCache_get_enum_vars_num(const SymbCache_ptr self);
int SymbCache_get_continuous_vars_num(const SymbCache_ptr self);
int SymbCache_get_infinite_precision_vars_num(const SymbCache_ptr self);
int SymbCache_get_symbols_num(const SymbCache_ptr self);

// The mask is a bitwise or of SymbKind values, for example STT_DEFINE | STT_PARAMETER, which is
// 80.
void SymbCache_gen_iter(const SymbCache_ptr self, SymbTableIter* iter, uint32_t mask);
void SymbCache_next_iter(const SymbCache_ptr self, SymbTableIter* iter);
void SymbCache_iter_set_filter(const SymbCache_ptr self, SymbTableIter* iter,
                               SymbTableIterFilterFun filter, void* arg);
bool SymbCache_is_iter_end(const SymbCache_ptr self, const SymbTableIter* iter);
node_ptr SymbCache_iter_get_symbol(const SymbCache_ptr self, const SymbTableIter* iter);

void SymbCache_add_trigger(SymbCache_ptr self, SymbTableTriggerFun trigger,
                           SymbTableTriggerAction action, void* arg, bool must_free_arg);
// Takes no arg, so a registration is identified by function and action alone: the same function
// registered twice for one action with different args can't be told apart here.
void SymbCache_remove_trigger(SymbCache_ptr self, SymbTableTriggerFun trigger,
                              SymbTableTriggerAction action);

#endif
