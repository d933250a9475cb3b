// Moving expressions, types, declarations and traces from one environment
// to another. A node of one environment is never used in another: every
// operation rebuilds ("ports") what it carries through the target
// environment's own managers. The source environment always comes first.
//
// Results belong to the caller (sets, traces, types, signatures) or to the
// target environment's managers (nodes). A type tag or symbol category no
// operation can carry is an internal error (exit status 4).
#ifndef TABRI_CORE_ABSTRACTION_UTILS_E2E_H
#define TABRI_CORE_ABSTRACTION_UTILS_E2E_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct SymbType_TAG* SymbType_ptr;
typedef struct NFunction_TAG* NFunction_ptr;
typedef struct Trace_TAG* Trace_ptr;

// The equivalent node of the target environment; null for null.
node_ptr E2E_port_node(KorvuEnv_ptr from, KorvuEnv_ptr to, node_ptr node);
// A new set of the ported members, in the source set's order.
Set_t E2E_port_node_set(KorvuEnv_ptr from, KorvuEnv_ptr to, Set_t set);
// A new type of the target environment.
SymbType_ptr E2E_port_type(KorvuEnv_ptr from, KorvuEnv_ptr to, SymbType_ptr type);
// A new uninterpreted signature over ported argument and return types.
NFunction_ptr E2E_port_nfunction(KorvuEnv_ptr from, KorvuEnv_ptr to, NFunction_ptr fun);
// The target encoding's BDD for the same expression (both environments need
// their BDD encodings); referenced, the caller's.
bdd_ptr E2E_port_bdd(KorvuEnv_ptr from, KorvuEnv_ptr to, bdd_ptr bdd);

// Declares the ported symbol in the target layer; a symbol the target table
// declares already is left as it is.
void E2E_declare_from_symbol(SymbTable_ptr from, node_ptr symbol, SymbTable_ptr to,
                             SymbLayer_ptr layer);
// Every symbol of the source table, in table order.
void E2E_declare_from_table(SymbTable_ptr from, SymbTable_ptr to, SymbLayer_ptr layer);
// Every symbol of the source layer, without those in excluded (source
// symbols; null excludes nothing).
void E2E_declare_from_layer(SymbTable_ptr from, SymbLayer_ptr from_layer, SymbTable_ptr to,
                            SymbLayer_ptr layer);
void E2E_declare_from_layer_filtering(SymbTable_ptr from, SymbLayer_ptr from_layer,
                                      SymbTable_ptr to, SymbLayer_ptr layer, Set_t excluded);
// Every symbol of every layer of the class, in class order, into one layer.
void E2E_declare_from_layer_class(SymbTable_ptr from, const char* class_name, SymbTable_ptr to,
                                  SymbLayer_ptr layer);

// Copies the layers of the source table whose (interned) names are not in
// excluded_names into layers of the same names and insert policies of the
// target, skipping the excluded symbols. always_create makes a new layer
// each time; otherwise a target layer of that name is reused. The layer of
// the predicates is never copied. Returns the excluded-names set to use
// from now on (sets change by copy: the caller's is not modified).
Set_t E2E_copy_table(SymbTable_ptr from, SymbTable_ptr to, Set_t excluded_names,
                     Set_t excluded_symbols, bool always_create);

// A new trace over the target table with the source trace's description,
// type, steps, loop-backs and rigid function values; not registered.
Trace_ptr E2E_port_trace(KorvuEnv_ptr from, KorvuEnv_ptr to, SymbTable_ptr to_table,
                         Trace_ptr trace);

#endif
