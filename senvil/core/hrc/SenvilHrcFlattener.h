// Turns a hybrid hierarchy into declared symbols, a property list and a
// process network: the main module's own content is the unnamed process,
// each instance of main (with everything below it) a named one. Processes
// are discrete (a state machine) or hybrid (a symbolic automaton).
//
// Calling order: create, populate the symbol table, build the network,
// take the network (the caller then owns it) and the property list,
// destroy. Reserved-name clashes, double assignments and misplaced or
// double EVENT declarations are model errors: reported with the line and
// left through the error manager (status 1).
#ifndef SENVIL_CORE_HRC_SENVIL_HRC_FLATTENER_H
#define SENVIL_CORE_HRC_SENVIL_HRC_FLATTENER_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct SenvilHrcNode_TAG* SenvilHrcNode_ptr;
typedef struct SenvilNetwork_TAG* SenvilNetwork_ptr;
typedef struct SenvilHrcFlattener_TAG* SenvilHrcFlattener_ptr;

// Nothing is owned: the root, the table and the layer stay the caller's.
SenvilHrcFlattener_ptr SenvilHrcFlattener_create(KorvuEnv_ptr env, bool discrete,
                                                 SenvilHrcNode_ptr root, SymbTable_ptr st,
                                                 SymbLayer_ptr layer);
void SenvilHrcFlattener_destroy(SenvilHrcFlattener_ptr self);
bool SenvilHrcFlattener_populate_symbol_table(SenvilHrcFlattener_ptr self);
void SenvilHrcFlattener_build_network(SenvilHrcFlattener_ptr self);
// Never destroyed by the flattener.
SenvilNetwork_ptr SenvilHrcFlattener_get_network(SenvilHrcFlattener_ptr self);
// A new list of the flattened properties (INVARSPEC, SPEC, LTLSPEC,
// HRELTLSPEC, PSLSPEC and COMPUTE nodes, formula and contextual name).
Olist_ptr SenvilHrcFlattener_get_prop_list(SenvilHrcFlattener_ptr self);
SymbTable_ptr SenvilHrcFlattener_get_symbol_table(SenvilHrcFlattener_ptr self);
SymbLayer_ptr SenvilHrcFlattener_get_symbol_layer(SenvilHrcFlattener_ptr self);

// The flow with its case expressions turned into guarded implications.
node_ptr senvil_hrc_flattener_remove_cases(KorvuEnv_ptr env, node_ptr flow, node_ptr guard);

#endif
