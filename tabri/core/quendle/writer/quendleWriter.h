// The timed model writer: a flat model unrolled over a few time steps as a
// text of declarations and formulas in which every variable carries its
// step in its name ("VAR x__AT0 : integer", "FORMULA (x__AT1 = (x__AT0 +
// 1))"). Finite variables other than Booleans are written through their
// Boolean encoding, bit by bit. Signed words, division, modulo, rotations
// and floor cannot be written: they fail the running command through the
// error manager. The writer keeps no state between calls.
//
// Files given as null are skipped (nothing is written to them); nothing
// here closes a file it did not open.
#ifndef TABRI_CORE_QUENDLE_WRITER_QUENDLE_WRITER_H
#define TABRI_CORE_QUENDLE_WRITER_QUENDLE_WRITER_H

#include <cstdio>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct TypeChecker_TAG* TypeChecker_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct array_t array_t;

// The layer in which the Boolean encoding of predicates declares its
// determinization variables while Quendle_write_model_flat runs.
#define QUENDLE_WRITER_DET_LAYER "________QUENDLE_______LAYER_____"

// The name of var at step t (t >= 0: x__AT3), untimed at
// QUENDLE_UNTIMED_CURRENT (x) or as a next state at any other negative time
// (next(x)); double-quoted when it holds characters other than letters,
// digits, "." and "_". Newly allocated: the caller frees it.
char* get_var_name_at_time(KorvuEnv_ptr env, node_ptr var, int t);
char* Quendle_sprint_var_at_time(KorvuEnv_ptr env, node_ptr var, int t);

// Writes the flat hierarchy over 2 steps with the environment's global SMT
// encoder into the file at path (the output stream when null). 0 on
// success; 1 when the file cannot be opened, there is no global encoder, or
// an error was raised while writing (the file then holds what was written).
int Quendle_write_model_flat(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy, const char* path);

// The sections of a hierarchy over n steps: declarations into decls, the
// initial condition into main, invariants, transitions from step first_trans
// to n - 1, and predicates (each list may be null). Returns 0.
int Quendle_write_hierarchy(FILE* main, FILE* decls, BroxEnc_ptr enc, SymbLayer_ptr det_layer,
                            array_t* layer_names, array_t* second_layer_names, NodeList_ptr preds,
                            FlatHierarchy_ptr hierarchy, int first_trans, int n);

// expr, normalised and booleanized, written at step t: one FORMULA line per
// conjunct.
void Quendle_booleanize_write_flatten_expr(FILE* out, BroxEnc_ptr enc, SymbLayer_ptr det_layer,
                                           node_ptr expr, int t);
// Declares at step t the input, frozen and state variables of the layers.
void Quendle_write_all_vars_in_layers(FILE* out, BroxEnc_ptr enc, array_t* layer_names, int t);
// expr with every variable replaced by the atom of its name at step t.
node_ptr Quendle_instantiate_expr_at_time(SymbTable_ptr st, node_ptr expr, int t);

// ---- lower level ----
// Sorts the symbols of the layers into the lists given (any may be null):
// without a define list defines are dropped, and without a frozen list too
// frozen variables are dropped when a define list is given.
void retrieve_symb_from_layers(SymbTable_ptr st, array_t* layer_names, NodeList_ptr states,
                               NodeList_ptr frozen, NodeList_ptr inputs, NodeList_ptr defines);
void write_vardecls_at_time(FILE* out, BddEnc_ptr enc, NodeList_ptr vars, int t);
void write_defines_at_time(FILE* out, BroxEnc_ptr enc, SymbLayer_ptr det_layer,
                           NodeList_ptr defines, int t);
void write_predicate_defns_at_time(FILE* out, BroxEnc_ptr enc, SymbLayer_ptr det_layer,
                                   NodeList_ptr preds, int t);
// Replaces the predicates over finite variables by their Boolean encoding.
node_ptr quendle_booleanize_enum_preds(BddEnc_ptr enc, SymbLayer_ptr det_layer, node_ptr expr);
void Quendle_write_flatten_expr(FILE* out, TypeChecker_ptr tc, node_ptr expr, int t);
void print_sexp_quendle_custom(FILE* out, TypeChecker_ptr tc, node_ptr expr, int t);

#endif
