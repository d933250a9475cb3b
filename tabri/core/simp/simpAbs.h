// Predicate clusters and Boolean abstraction of flat models. A cluster is a
// set of variables that occur together in predicates; abstracting a model
// for a set of kept variables replaces every Boolean sub-expression of a
// next-state assignment that depends on other variables by a fresh Boolean
// state variable ("__AA_" aggressive, "__BA_" weak), declared in the layer
// "boolean_abstraction" of a copy of the symbol table. The abstract model
// has more behaviours: a universal property true in it is true in the
// original.
#ifndef TABRI_CORE_SIMP_SIMP_ABS_H
#define TABRI_CORE_SIMP_SIMP_ABS_H

#include <cstdio>

#include "korvu/core/set/Set.h"

typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct FsmBuilder_TAG* FsmBuilder_ptr;

// A new hierarchy over a new symbol table (both the caller's; the table is
// FlatHierarchy_get_symb_table of the result). With a map stream, the
// abstracted predicates are written there as assignments of their fresh
// variables, or "-- No boolean abstraction performed" when there are none.
FlatHierarchy_ptr Simp_Abs_boolean_abstract(KorvuEnv_ptr env, FlatHierarchy_ptr fh, Set_t keep,
                                            bool aggressive, FILE* map);
// A set of CONS cells (cluster, its predicates), both sets; the caller
// releases the sets and the cells.
Set_t Simp_Abs_get_clusters_and_predicates(KorvuEnv_ptr env, FlatHierarchy_ptr fh);
void Simp_Abs_free_clusters_and_predicates(KorvuEnv_ptr env, Set_t clusters);
// A set of clusters (sets of variables), the caller's
// (Set_ReleaseSetOfSet).
Set_t Simp_Abs_compute_clusters(FlatHierarchy_ptr fh);
// The model restricted to a cluster's variables, the caller's.
FlatHierarchy_ptr Simp_Abs_ComputeClusterFlatHierarchy(SymbTable_ptr st, FsmBuilder_ptr builder,
                                                       FlatHierarchy_ptr fh, Set_t cluster);
// Prints the clusters (and with the flag their predicates) on the stream
// (the environment's output when null), restricted to the cluster numbers
// and the variables given (all when null). With a model prefix, writes each
// reported cluster's model to "<prefix>_<n>.smv", abstracted for the
// cluster when asked (with its map in "<map prefix>_<n>.map"). With a test
// prefix, writes "<test prefix>_<n>.smv": the cluster's variables, its
// current-state predicates as PRED lines and a trivial invariant.
void Simp_Abs_compute_clusters_and_write(KorvuEnv_ptr env, SymbTable_ptr st, FsmBuilder_ptr builder,
                                         FlatHierarchy_ptr fh, FILE* out, bool print_preds,
                                         Set_t numbers, Set_t vars, const char* model_prefix,
                                         bool abstraction, bool aggressive, const char* map_prefix,
                                         const char* test_prefix);

#endif
