// Module instantiation, hierarchy processing and the flattening of the
// parsed model.
#ifndef KORVU_CORE_COMPILE_COMPILE_FLATTEN_H
#define KORVU_CORE_COMPILE_COMPILE_FLATTEN_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

// Declares the interface for turning parsed modules into a FlatHierarchy and for checking the flat
// result. The handles are forward-declared pointers, so a caller can pass them along without
// including the headers of the symbol table, the layers or the hierarchy nodes. Instantiation
// starts from a module name, an instance name and actual parameters, while the checks take the
// symbol table instead of the environment.
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;

void CompileFlatten_init_flattener(KorvuEnv_ptr env);
void CompileFlatten_quit_flattener(KorvuEnv_ptr env);
// Whether the flattener's tables are in place, for callers that must leave
// the flattener as they found it.
bool CompileFlatten_is_flattener_initialized(KorvuEnv_ptr env);
// Takes only the MODULE node, which carries its own name; insert_module_hash is given the name
// separately.
void CompileFlatten_hash_module(KorvuEnv_ptr env, node_ptr module);
void insert_module_hash(KorvuEnv_ptr env, node_ptr name, node_ptr definition);
node_ptr lookup_module_hash(KorvuEnv_ptr env, node_ptr name);

FlatHierarchy_ptr Compile_FlattenHierarchy(KorvuEnv_ptr env, SymbTable_ptr st, SymbLayer_ptr layer,
                                           node_ptr module_name, node_ptr instance_name,
                                           node_ptr actuals, bool create_process_variables,
                                           bool calc_vars_constr, HrcNode_ptr hrc_result);
// Returns nothing: the caller supplies the FlatHierarchy as result, where Compile_FlattenHierarchy
// returns one.
void Compile_ConstructHierarchy(KorvuEnv_ptr env, SymbTable_ptr st, SymbLayer_ptr layer,
                                node_ptr module_name, node_ptr instance_name, node_ptr actuals,
                                FlatHierarchy_ptr result, HrcNode_ptr hrc_result,
                                hash_ptr instances);

// Starts from an existing hierarchy and a context, so it needs no module name or parameters, but
// takes the same two flags as Compile_FlattenHierarchy.
void Compile_ProcessHierarchy(KorvuEnv_ptr env, SymbTable_ptr st, SymbLayer_ptr layer,
                              FlatHierarchy_ptr hierarchy, node_ptr context,
                              bool create_process_variables, bool calc_vars_constr);
int CompileFlatten_flatten_smv(KorvuEnv_ptr env, bool calc_vars_constr);

// Checks of a flat model.
void Compile_check_next(SymbTable_ptr st, node_ptr expr, node_ptr context,
                        bool is_one_next_allowed);
void Compile_check_input_next(SymbTable_ptr st, node_ptr expr, node_ptr context);
void compileCheckForInputVars(SymbTable_ptr st, FlatHierarchy_ptr hierarchy);
void Compile_CheckAssigns(SymbTable_ptr st, node_ptr procs);
void Compile_check_case(SymbTable_ptr st, node_ptr expr);

#endif
