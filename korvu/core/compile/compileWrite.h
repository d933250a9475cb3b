// Writing a flat model as SMV text, with repeated subexpressions shared as
// fresh DEFINEs (the daggifier).
#ifndef KORVU_CORE_COMPILE_COMPILE_WRITE_H
#define KORVU_CORE_COMPILE_COMPILE_WRITE_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/assoc.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct NodeAnonymizerBase_TAG* NodeAnonymizerBase_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

int Compile_WriteFlattenModel(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st,
                              const array_t* layer_names, const char* fsm_name,
                              FlatHierarchy_ptr hierarchy, bool force_flattening);
// Only the hierarchy's variables, the DEFINEs that depend on them alone and
// their assignments, with all the hierarchy's constraints and properties.
int Compile_WriteRestrictedFlattenModel(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st,
                                        const array_t* layer_names, const char* fsm_name,
                                        FlatHierarchy_ptr hierarchy, bool force_flattening);
// The whole model with every identifier replaced through the anonymizer
// (borrowed; it only gains mappings); with print_map, its map follows on the
// output stream.
int Compile_WriteObfuscatedFlattenModel(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st,
                                        const array_t* layer_names, const char* fsm_name,
                                        FlatHierarchy_ptr hierarchy, bool print_map,
                                        bool force_flattening, NodeAnonymizerBase_ptr anonymizer);
int Compile_WriteFlattenFsm(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st,
                            const array_t* layer_names, const char* fsm_name,
                            FlatHierarchy_ptr hierarchy, bool force_flattening);
int Compile_WriteFlattenSpecs(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st,
                              FlatHierarchy_ptr hierarchy, bool force_flattening);

// The Boolean model of the encoding's layers: Boolean variables, scalar and
// word variables as DEFINEs of their bits, the constraints of the Boolean
// state machine and the booleanized properties. A temporary layer for the
// determinization variables of the properties is appended to `layers` and
// removed from the symbol table at the end: the caller must not use that
// last entry afterwards.
int Compile_WriteBoolModel(KorvuEnv_ptr env, FILE* out, BddEnc_ptr enc, NodeList_ptr layers,
                           const char* fsm_name, SexpFsm_ptr bool_fsm, bool force_flattening);
int Compile_WriteBoolFsm(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st, NodeList_ptr layers,
                         const char* fsm_name, SexpFsm_ptr bool_fsm, bool force_flattening);
int Compile_WriteBoolSpecs(KorvuEnv_ptr env, FILE* out, BddEnc_ptr enc,
                           FlatHierarchy_ptr hierarchy);

node_ptr Compile_make_dag_info(KorvuEnv_ptr env, node_ptr expr, hash_ptr dag_info);
node_ptr Compile_convert_to_dag(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr,
                                hash_ptr dag_info, hash_ptr defines);
void Compile_write_dag_defines(KorvuEnv_ptr env, FILE* out, hash_ptr defines);
void Compile_declare_dag_defines_in_layer(SymbLayer_ptr layer, hash_ptr defines);
void Compile_destroy_dag_info(KorvuEnv_ptr env, hash_ptr dag_info, hash_ptr defines);
void Compile_print_array_define(KorvuEnv_ptr env, FILE* out, node_ptr expr);

#endif
