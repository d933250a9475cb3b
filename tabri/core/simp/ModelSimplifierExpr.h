// The expression-based model simplifier: rewrites a flat model into an
// equivalent one over a new symbol table. It learns invariants "variable =
// expression" (from INVAR, from INIT constraints over frozen variables and
// from assumptions) and equivalences (from INIT and TRANS), and inlines them
// everywhere: a variable fixed by an invariant is no longer declared and
// becomes a DEFINE of its expression; equivalences simplify INIT and TRANS
// and are conjoined back at the end.
//
// Calling order: create, flag settings, prepare, assumptions and properties,
// simplify, use (state machine, writer, expressions), clean, destroy.
// The input machine is the caller's. The simplified hierarchy is the
// simplifier's; the simplified symbol table belongs to whoever uses the
// simplified model (ModelSimplifierExpr_SimplifyModel hands both out with its
// machine). Errors of flattening and type checking come through the error
// manager.
#ifndef TABRI_CORE_SIMP_MODEL_SIMPLIFIER_EXPR_H
#define TABRI_CORE_SIMP_MODEL_SIMPLIFIER_EXPR_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

typedef struct ModelSimplifierExpr_TAG* ModelSimplifierExpr_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct Prop_TAG* Prop_ptr;

ModelSimplifierExpr_ptr ModelSimplifierExpr_create(SexpFsm_ptr fsm);
void ModelSimplifierExpr_destroy(ModelSimplifierExpr_ptr self);

void ModelSimplifierExpr_prepare(ModelSimplifierExpr_ptr self);
// Learns first from every invariant property of the environment's database
// proved true, then prepares.
void ModelSimplifierExpr_prepare_with_invarspec(ModelSimplifierExpr_ptr self);
void ModelSimplifierExpr_add_assumption(ModelSimplifierExpr_ptr self, node_ptr expr);

// With property rewriting on, an invariant property over inputs or next
// values is checked through a fresh Boolean state variable that records it
// one step later ("invar_monitor_var").
void ModelSimplifierExpr_disable_property_rewriting(ModelSimplifierExpr_ptr self);
void ModelSimplifierExpr_enable_property_rewriting(ModelSimplifierExpr_ptr self);
// The property (the caller's) is rewritten too: its simplified form joins
// the simplified hierarchy's list of its kind, under its name.
void ModelSimplifierExpr_add_property(ModelSimplifierExpr_ptr self, Prop_ptr prop);
void ModelSimplifierExpr_disable_defines(ModelSimplifierExpr_ptr self);
void ModelSimplifierExpr_enable_defines(ModelSimplifierExpr_ptr self);
void ModelSimplifierExpr_disable_defines_inlining(ModelSimplifierExpr_ptr self);
void ModelSimplifierExpr_enable_defines_inlining(ModelSimplifierExpr_ptr self);

void ModelSimplifierExpr_simplify_model(ModelSimplifierExpr_ptr self);
// A CONTEXT node is flattened in its context first; the result is
// normalised and inlined with the learned invariants.
node_ptr ModelSimplifierExpr_simplify_expression(ModelSimplifierExpr_ptr self, node_ptr expr,
                                                 bool* changed);
// A new machine of the simplified hierarchy, the caller's.
SexpFsm_ptr ModelSimplifierExpr_build_simplified_fsm(ModelSimplifierExpr_ptr self);
void ModelSimplifierExpr_clean(ModelSimplifierExpr_ptr self);
// Writes the simplified model as one module; 0.
int ModelSimplifierExpr_write_simplified_model(ModelSimplifierExpr_ptr self, FILE* out);

FlatHierarchy_ptr ModelSimplifierExpr_get_simplified_hierarchy(ModelSimplifierExpr_ptr self);
SymbTable_ptr ModelSimplifierExpr_get_simplified_symbol_table(ModelSimplifierExpr_ptr self);
// Removed variable -> the equation that defines it.
hash_ptr ModelSimplifierExpr_get_invariants(ModelSimplifierExpr_ptr self);

// The trace of the simplified model as a trace of the input model: the
// values of the variables both share are copied, and every removed variable
// gets the value of its equation in the step (a removed input, defined
// over a transition, in the step the transition enters). Loopbacks are
// kept. The result is the caller's; the given trace stays the caller's.
// Call it after simplify and before clean.
Trace_ptr ModelSimplifierExpr_map_trace_back(ModelSimplifierExpr_ptr self, Trace_ptr trace);

// A new simplified machine of the given one. Its hierarchy and symbol table
// are the caller's with it (SexpFsm_get_hierarchy, SexpFsm_get_symb_table).
SexpFsm_ptr ModelSimplifierExpr_SimplifyModel(SexpFsm_ptr fsm);

#endif
