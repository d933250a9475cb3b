// Declared types, variable and function declarations, and compile-time
// evaluation of constant expressions.
#ifndef KORVU_CORE_COMPILE_COMPILE_TYPES_H
#define KORVU_CORE_COMPILE_COMPILE_TYPES_H

#include "korvu/core/node/node.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct SymbType_TAG* SymbType_ptr;
typedef struct MasterCompileFlattener_TAG* MasterCompileFlattener_ptr;

// Variable kinds of Compile_DeclareVariable.
enum { Compile_State_Var = 0, Compile_Frozen_Var = 1, Compile_Input_Var = 2 };

// Expanded word arrays declare one variable per address; wider addresses
// are refused rather than declaring millions of variables.
#define COMPILE_MAX_EXPANDED_WORDARRAY_AWIDTH 20

// The most values a range type may have (2^20); a PSL replicator's value
// set is held to it too.
inline constexpr int COMPILE_MAX_RANGE_VALUES = 1 << 20;

SymbType_ptr Compile_InstantiateType(SymbTable_ptr st, SymbLayer_ptr layer, node_ptr name,
                                     node_ptr type, node_ptr context);
bool Compile_DeclareVariable(SymbTable_ptr st, SymbLayer_ptr layer, node_ptr name,
                             SymbType_ptr type, node_ptr context, int kind);
bool Compile_DeclareFunction(SymbTable_ptr st, SymbLayer_ptr layer, node_ptr name,
                             SymbType_ptr type, node_ptr context, int mode);
void flatten_declare_constants_within_list(SymbTable_ptr st, SymbLayer_ptr layer,
                                           node_ptr constants);

node_ptr CompileFlatten_resolve_number(SymbTable_ptr st, node_ptr expr, node_ptr context);
node_ptr compile_flatten_eval_number(MasterCompileFlattener_ptr flattener, SymbTable_ptr st,
                                     node_ptr expr, node_ptr context);
node_ptr CompileFlatten_expand_range(KorvuEnv_ptr env, int a, int b);
node_ptr CompileFlatten_normalise_value_list(KorvuEnv_ptr env, node_ptr list);
node_ptr compile_flatten_rewrite_word_toint_cast(KorvuEnv_ptr env, node_ptr expr,
                                                 SymbType_ptr type);
node_ptr compile_flatten_build_word_toint_ith_bit_case(KorvuEnv_ptr env, node_ptr expr, int bit,
                                                       bool complement);
node_ptr CompileFlatten_resolve_define_chains(SymbTable_ptr st, node_ptr expr, node_ptr context);

#endif
