// The model simplification driver: a chain of simplification steps in front
// of the BDD LTL check, removal of what nothing uses, and the writer's
// preparation. The operations never change the environment's own model
// except where said.
#ifndef TABRI_CORE_SIMP_SIMP_H
#define TABRI_CORE_SIMP_SIMP_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct ModelSimplifierExpr_TAG* ModelSimplifierExpr_ptr;
typedef struct PropDbAccessor_TAG* PropDbAccessor_ptr;

// The codes of a step list (a CONS list of NUMBER nodes). The cleanup
// drops what nothing uses (simp_cleanup_hierarchy) from a copy of the model.
enum SimpStep {
  SIMP_STEP_RANGE_REDUCTION = 0,
  SIMP_STEP_MODEL_SIMPLIFICATION = 1,
  SIMP_STEP_CLEANUP = 2,
};

// The expression with its assignment conjuncts (only under AND nodes) made
// TRUE; a missing expression is TRUE. A machine's hierarchy keeps the
// assignments in its sections too.
node_ptr simp_remove_assignments(KorvuEnv_ptr env, node_ptr e);

// A new symbol table of the extended language with the layer "model" in
// the class "Model Class", the default class: the table of a rewritten
// model, the caller's.
SymbTable_ptr simp_create_model_symb_table(KorvuEnv_ptr env);

// Writes the hierarchy as one module "main" with the table's default-class
// layers, and flushes the stream.
void simp_write_model(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st, FlatHierarchy_ptr fh);

// Prints the expression with its predicates normalised (on the stream, or
// the environment's output stream when null). With the header, as the TRANS
// of a model declaring the machine's variables; with sharing, with DEFINEs
// for the subexpressions met more than once, written after it.
void Simp_normalize_predicate(KorvuEnv_ptr env, SexpFsm_ptr fsm, FILE* out, bool header,
                              bool shared, node_ptr expr);

// A new hierarchy over the same table (the caller's) with the variables of
// the given one and its assignments, sections and properties with their
// predicates normalised; the properties lose their names and each list is
// in reverse order.
FlatHierarchy_ptr simp_expand_hierarcy(FlatHierarchy_ptr fh);

// Removes from the hierarchy the variables nothing uses (and with the flag
// from their layers, with the DEFINEs that depend on them).
void simp_cleanup_hierarchy(KorvuEnv_ptr env, FlatHierarchy_ptr fh, bool remove_from_layers);

// The model after the steps, applied in order from the given one. A code
// other than the three steps is reported on the error stream and skipped.
// The symbol tables the steps create are appended to the list; the caller
// releases both with Simp_release_model.
SexpFsm_ptr Simp_apply_steps(KorvuEnv_ptr env, SexpFsm_ptr model, node_ptr steps,
                             NodeList_ptr tables);
void Simp_release_model(SexpFsm_ptr given, SexpFsm_ptr model, NodeList_ptr tables);

// Every defined range of the table becomes an invariant property of the
// machine's hierarchy named "re0", "re1", ... (in the order of the
// machine's variables), entered in the property database and, with the
// flag, verified. The result of filling the database (0 on success).
int simp_range_add_invariants(KorvuEnv_ptr env, SexpFsm_ptr fsm, hash_ptr ranges, bool verify);

// Applies the steps in order to the environment's scalar machine, then
// checks the property (or every unchecked LTL property of the database) by
// BDDs on the final model. An empty list checks the environment's own
// model, neither copied nor destroyed. Returns 0.
int Simp_check_ltlspec(KorvuEnv_ptr env, Prop_ptr prop, node_ptr steps);

// The environment's model simplified under the assumptions (a CONS list
// of expressions) with the properties (a CONS list of Prop, rewritten into
// the simplified model), ready to be written. Both lists are consumed (their
// cells freed; the properties stay their owner's). The simplifier is the
// caller's (ModelSimplifierExpr_destroy), and so is the simplified symbol
// table (ModelSimplifierExpr_get_simplified_symbol_table).
ModelSimplifierExpr_ptr Simp_write_simplified_model_expr(KorvuEnv_ptr env, node_ptr assumptions,
                                                         node_ptr properties, bool no_inlining,
                                                         bool no_defines,
                                                         bool no_property_rewriting);

// Every property of the list (a CONS list of properties, the caller's, in
// the database or not) simplified against the environment's model under the
// assumptions (a CONS list of expressions holding in every state, or none)
// and added to the database as a new property of its type. The simplified
// symbol table only type-checks the new properties, which keep nothing of
// it: it is destroyed here. Returns 0.
int Simp_simplify_property(KorvuEnv_ptr env, PropDbAccessor_ptr db, node_ptr assumptions,
                           node_ptr props);

#endif
