// Turns a zemo parse tree into a hybrid hierarchy, declared symbols, a
// process network and properties in the hybrid property database. Steps
// run once each, in order: construct_hierarchy (not for a compiler made
// from a hierarchy), populate_symbol_table, type_check, create_network,
// fill_prop_db;
// then the network is taken and the compiler destroyed. Model errors go
// through the error manager to the caller's recovery point.
#ifndef SENVIL_CORE_COMPILE_SENVIL_COMPILER_H
#define SENVIL_CORE_COMPILE_SENVIL_COMPILER_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilCompiler_TAG* SenvilCompiler_ptr;
typedef struct SenvilHrcNode_TAG* SenvilHrcNode_ptr;
typedef struct SenvilNetwork_TAG* SenvilNetwork_ptr;

// The parse tree is borrowed.
SenvilCompiler_ptr SenvilCompiler_create(KorvuEnv_ptr env, bool discrete, node_ptr parse_tree);
// Takes the hierarchy over.
SenvilCompiler_ptr SenvilCompiler_create_from_hierarchy(KorvuEnv_ptr env, bool discrete,
                                                        SenvilHrcNode_ptr root);
void SenvilCompiler_destroy(SenvilCompiler_ptr self);
void SenvilCompiler_construct_hierarchy(SenvilCompiler_ptr self);
SenvilHrcNode_ptr SenvilCompiler_get_hrc_node(SenvilCompiler_ptr self);  // the compiler's
bool SenvilCompiler_populate_symbol_table(SenvilCompiler_ptr self);
// Whether the model is well formed (type errors are reported; a broken
// structural rule is a model error).
bool SenvilCompiler_type_check(SenvilCompiler_ptr self);
void SenvilCompiler_create_network(SenvilCompiler_ptr self);
// The caller takes the network over.
SenvilNetwork_ptr SenvilCompiler_get_network(SenvilCompiler_ptr self);
void SenvilCompiler_fill_prop_db(SenvilCompiler_ptr self);

#endif
