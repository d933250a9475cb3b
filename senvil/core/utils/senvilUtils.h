// The reserved names of the hybrid layer, read from and written to its
// options at every use, and the context-qualified variables built on them.
#ifndef SENVIL_CORE_UTILS_SENVIL_UTILS_H
#define SENVIL_CORE_UTILS_SENVIL_UTILS_H

#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/assoc.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbType_TAG* SymbType_ptr;
typedef struct BaseEnc_TAG* BaseEnc_ptr;

// Interned atoms of the current option values.
node_ptr sen_vil_utils_get_event_symbol(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_time_symbol(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_delta_symbol(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_global_time_symbol(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_not_time_event_value(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_time_event_value(KorvuEnv_ptr env);
node_ptr sen_vil_utils_get_stutter_event_value(KorvuEnv_ptr env);

// True when the options handler accepted the value.
bool sen_vil_utils_set_stutter_event_value(KorvuEnv_ptr env, const char* value);
bool sen_vil_utils_set_time_symbol(KorvuEnv_ptr env, const char* value);
bool sen_vil_utils_set_delta_symbol(KorvuEnv_ptr env, const char* value);

// The name qualified by the context (a process instance name, or null for
// the top level), as the flattener builds it.
node_ptr sen_vil_utils_get_event_var(KorvuEnv_ptr env, node_ptr context);
node_ptr sen_vil_utils_get_time_var(KorvuEnv_ptr env, node_ptr context);
node_ptr sen_vil_utils_get_delta_var(KorvuEnv_ptr env, node_ptr context);
node_ptr sen_vil_utils_get_event_var_from_symbol(KorvuEnv_ptr env, node_ptr context, node_ptr name);
// context.name = value, made by the node manager itself.
node_ptr sen_vil_utils_get_event_eq(KorvuEnv_ptr env, node_ptr context, node_ptr name,
                                    node_ptr value);

// Fresh names and layers. A fresh symbol is the context-qualified base
// name, or the base name followed by 1, 2, ..., that the table does not
// declare and (when given, a NodeList of SymbLayer_ptr) no listed layer
// holds; nothing is declared.
node_ptr sen_vil_utils_get_fresh_symbol_layers(SymbTable_ptr st, NodeList_ptr layers,
                                               node_ptr context, const char* base);
node_ptr sen_vil_utils_get_fresh_symbol(SymbTable_ptr st, node_ptr context, const char* base);
// A new layer named base_0, base_1, ..., the first the table has not.
SymbLayer_ptr sen_vil_utils_get_new_layer(SymbTable_ptr st, const char* base,
                                          SymbLayerInsertPolicy policy);
// The layer of that name, or a new one (added to the class when given).
SymbLayer_ptr sen_vil_utils_get_or_create_layer(SymbTable_ptr st, const char* name,
                                                SymbLayerInsertPolicy policy,
                                                const char* class_name);
// Commits every layer of the table but the Boolean-encoding ones (with
// only_missing: those the encoder lacks); removes every layer (with
// only_present: those it has).
void sen_vil_utils_commit_all_st_layers(BaseEnc_ptr enc, SymbTable_ptr st, bool only_missing);
void sen_vil_utils_remove_all_st_layers(BaseEnc_ptr enc, SymbTable_ptr st, bool only_present);

// An enumeration type over the values of a SCALAR literal, declaring in
// layer "model" the values the table does not know as constants.
SymbType_ptr sen_vil_utils_create_scalar_type(SymbTable_ptr st, node_ptr literal);
// Whether kind(flattened expression) is a well-formed specification.
bool sen_vil_utils_type_check(SymbTable_ptr st, node_ptr expr, node_ptr context, int kind);
// Declares every function of the source table in the target layer.
void sen_vil_utils_copy_functions(SymbTable_ptr from, SymbLayer_ptr to);
// Marks each normalised variable of the list (a node list) with 1.
void sen_vil_utils_add_cont_var_hash(KorvuEnv_ptr env, hash_ptr hash, node_ptr vars);
bool sen_vil_utils_set_has_vars_of_type(SymbTable_ptr st, Set_t symbols,
                                        bool (*predicate)(SymbType_ptr type));
// Appends the scalar elements of an array variable, row-major.
void sen_vil_utils_expand_array(SymbTable_ptr st, node_ptr array, Olist_ptr out);
SymbType_ptr sen_vil_utils_get_innermost_type(SymbTable_ptr st, node_ptr symbol);
bool sen_vil_utils_var_needs_fc(SymbTable_ptr st, node_ptr symbol);

#endif
