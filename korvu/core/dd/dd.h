// The decision-diagram wrapper: the one road from the model layers to the
// decision-diagram package of an environment.
//
// Ownership: every operation that yields a diagram returns it with one
// reference taken for the caller (release it with add_free / bdd_free);
// accessors of children and leaf values return borrowed pointers; arguments
// are never consumed except by the accumulate operations. A null result of
// the package is reported through the error manager ("<op>: result = NULL").
#ifndef KORVU_CORE_DD_DD_H
#define KORVU_CORE_DD_DD_H

#include <cstdio>

#include "bddpkg/Bdp.h"
#include "korvu/core/enc/operators.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/array.h"

typedef struct DDMgr_TAG* DDMgr_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;
typedef BdpNode* add_ptr;
typedef BdpNode* bdd_ptr;
typedef BdpNode* dd_ptr;
typedef GtrNode* dd_block;

#define DD_MGR(x) (reinterpret_cast<DDMgr_ptr>(x))

// Reordering methods shared with the package; 1 is "none".
typedef int DynOrderType;
#define REORDER_SAME 0
#define REORDER_NONE 1

// Actions of the reordering command.
enum DdDynOrderAction {
  DD_REORDER_DISABLE = 1,
  DD_REORDER_ENABLE = 2,
  DD_REORDER_FORCE = 3,
};

typedef void (*VPFDDA)(DDMgr_ptr dd, add_ptr a);
typedef add_ptr (*FP_A_DA)(DDMgr_ptr dd, add_ptr a);
typedef add_ptr (*FP_A_DAA)(DDMgr_ptr dd, add_ptr a, add_ptr b);
typedef void (*VPFDDCUSTOM)(DDMgr_ptr dd, node_ptr value);
typedef void (*VPFDDLEAF)(void* data, node_ptr value);
typedef void (*VPFCVT)(DDMgr_ptr dd, dd_ptr d);
typedef dd_ptr (*NPFCVT)(DDMgr_ptr dd, dd_ptr d);

// ---- Lifecycle
DDMgr_ptr DDMgr_create(KorvuEnv_ptr env);
void DDMgr_destroy(DDMgr_ptr self);
BdpManager* DDMgr_get_dd_manager(DDMgr_ptr self);
KorvuEnv_ptr DDMgr_get_environment(DDMgr_ptr self);
void Dd_init(KorvuEnv_ptr env);
void Dd_quit(KorvuEnv_ptr env);

// ---- ADDs
add_ptr add_true(DDMgr_ptr dd);
add_ptr add_false(DDMgr_ptr dd);
add_ptr add_one(DDMgr_ptr dd);
add_ptr add_zero(DDMgr_ptr dd);
bool add_is_true(DDMgr_ptr dd, add_ptr a);
bool add_is_false(DDMgr_ptr dd, add_ptr a);
bool add_is_one(DDMgr_ptr dd, add_ptr a);
bool add_is_zero(DDMgr_ptr dd, add_ptr a);
add_ptr add_leaf(DDMgr_ptr dd, node_ptr value);
bool add_isleaf(add_ptr a);
node_ptr add_get_leaf(DDMgr_ptr dd, add_ptr a);
node_ptr add_value(DDMgr_ptr dd, add_ptr a);
add_ptr add_then(DDMgr_ptr dd, add_ptr a);
add_ptr add_else(DDMgr_ptr dd, add_ptr a);
int add_index(DDMgr_ptr dd, add_ptr a);
add_ptr add_new_var_with_index(DDMgr_ptr dd, int index);
add_ptr add_new_var_at_level(DDMgr_ptr dd, int level);
add_ptr add_build(DDMgr_ptr dd, int index, add_ptr t, add_ptr e);
bdd_ptr add_to_bdd(DDMgr_ptr dd, add_ptr a);
add_ptr bdd_to_add(DDMgr_ptr dd, bdd_ptr b);
add_ptr bdd_to_01_add(DDMgr_ptr dd, bdd_ptr b);
add_ptr add_apply(DDMgr_ptr dd, NPFNNE op, add_ptr a, add_ptr b);
add_ptr add_monadic_apply(DDMgr_ptr dd, NPFNNE op, add_ptr a);
add_ptr add_and(DDMgr_ptr dd, add_ptr a, add_ptr b);
add_ptr add_or(DDMgr_ptr dd, add_ptr a, add_ptr b);
add_ptr add_xor(DDMgr_ptr dd, add_ptr a, add_ptr b);
add_ptr add_not(DDMgr_ptr dd, add_ptr a);
add_ptr add_xnor(DDMgr_ptr dd, add_ptr a, add_ptr b);
add_ptr add_implies(DDMgr_ptr dd, add_ptr a, add_ptr b);
add_ptr add_iff(DDMgr_ptr dd, add_ptr a, add_ptr b);
void add_and_accumulate(DDMgr_ptr dd, add_ptr* acc, add_ptr a);
void add_or_accumulate(DDMgr_ptr dd, add_ptr* acc, add_ptr a);
add_ptr add_ifthenelse(DDMgr_ptr dd, add_ptr c, add_ptr t, add_ptr e);
add_ptr add_if_then(DDMgr_ptr dd, add_ptr c, add_ptr t);
add_ptr add_exist_abstract(DDMgr_ptr dd, add_ptr a, bdd_ptr cube);
add_ptr add_cube_diff(DDMgr_ptr dd, add_ptr a, add_ptr b);
add_ptr add_permute(DDMgr_ptr dd, add_ptr a, int* permutation);
add_ptr add_support(DDMgr_ptr dd, add_ptr a);
add_ptr add_simplify_assuming(DDMgr_ptr dd, add_ptr a, add_ptr care);
int add_size(DDMgr_ptr dd, add_ptr a);
double add_count_minterm(DDMgr_ptr dd, add_ptr a, int nvars);
void add_walkleaves(DDMgr_ptr dd, VPFDDCUSTOM f, add_ptr a);
// As add_walkleaves, handing data to every call: what the walk gathers
// stays with its caller.
void add_walkleaves_data(DDMgr_ptr dd, VPFDDLEAF f, void* data, add_ptr a);
add_ptr add_dup(add_ptr a);
void add_ref(add_ptr a);
void add_deref(add_ptr a);
void add_free(DDMgr_ptr dd, add_ptr a);

// ---- BDDs
bdd_ptr bdd_true(DDMgr_ptr dd);
bdd_ptr bdd_false(DDMgr_ptr dd);
bool bdd_is_true(DDMgr_ptr dd, bdd_ptr b);
bool bdd_isnot_true(DDMgr_ptr dd, bdd_ptr b);
bool bdd_is_false(DDMgr_ptr dd, bdd_ptr b);
bool bdd_isnot_false(DDMgr_ptr dd, bdd_ptr b);
bdd_ptr bdd_not(DDMgr_ptr dd, bdd_ptr b);
bdd_ptr bdd_and(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
bdd_ptr bdd_or(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
bdd_ptr bdd_xor(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
bdd_ptr bdd_iff(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
bdd_ptr bdd_imply(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
void bdd_and_accumulate(DDMgr_ptr dd, bdd_ptr* acc, bdd_ptr b);
void bdd_or_accumulate(DDMgr_ptr dd, bdd_ptr* acc, bdd_ptr b);
bdd_ptr bdd_ite(DDMgr_ptr dd, bdd_ptr i, bdd_ptr t, bdd_ptr e);
bdd_ptr bdd_forsome(DDMgr_ptr dd, bdd_ptr b, bdd_ptr cube);
bdd_ptr bdd_forall(DDMgr_ptr dd, bdd_ptr b, bdd_ptr cube);
bdd_ptr bdd_and_abstract(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b, bdd_ptr cube);
bdd_ptr bdd_permute(DDMgr_ptr dd, bdd_ptr b, int* permutation);
bdd_ptr bdd_swap_variables(DDMgr_ptr dd, bdd_ptr b, bdd_ptr* x, bdd_ptr* y, int n);
bdd_ptr bdd_compose(DDMgr_ptr dd, bdd_ptr b, bdd_ptr g, int index);
bdd_ptr bdd_simplify_assuming(DDMgr_ptr dd, bdd_ptr b, bdd_ptr care);
bdd_ptr bdd_minimize(DDMgr_ptr dd, bdd_ptr b, bdd_ptr care);
bdd_ptr bdd_cofactor(DDMgr_ptr dd, bdd_ptr b, bdd_ptr care);
bool bdd_entailed(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
bool bdd_leq(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
bool bdd_intersected(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
bdd_ptr bdd_support(DDMgr_ptr dd, bdd_ptr b);
int bdd_size(DDMgr_ptr dd, bdd_ptr b);
double bdd_count_minterm(DDMgr_ptr dd, bdd_ptr b, int nvars);
bdd_ptr bdd_new_var_with_index(DDMgr_ptr dd, int index);
bdd_ptr bdd_cube_diff(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
bdd_ptr bdd_cube_union(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
bdd_ptr bdd_cube_intersection(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
int bdd_get_lowest_index(DDMgr_ptr dd, bdd_ptr b);
bdd_ptr bdd_pick_one_minterm(DDMgr_ptr dd, bdd_ptr b, bdd_ptr* vars, int n);
bdd_ptr bdd_pick_one_minterm_rand(DDMgr_ptr dd, bdd_ptr b, bdd_ptr* vars, int n);
bdd_ptr bdd_make_prime(DDMgr_ptr dd, bdd_ptr cube, bdd_ptr b);
bdd_ptr bdd_largest_cube(DDMgr_ptr dd, bdd_ptr b, int* length);
bdd_ptr bdd_compute_essentials(DDMgr_ptr dd, bdd_ptr b);
bdd_ptr bdd_dup(bdd_ptr b);
void bdd_ref(bdd_ptr b);
void bdd_deref(bdd_ptr b);
void bdd_free(DDMgr_ptr dd, bdd_ptr b);

// ---- Node inspection (no references taken)
bool bdd_isleaf(bdd_ptr b);
bool bdd_iscomplement(DDMgr_ptr dd, bdd_ptr b);
int bdd_index(DDMgr_ptr dd, bdd_ptr b);
int bdd_readperm(DDMgr_ptr dd, bdd_ptr b);
bdd_ptr bdd_then(DDMgr_ptr dd, bdd_ptr b);
bdd_ptr bdd_else(DDMgr_ptr dd, bdd_ptr b);
int bdd_ref_count(DDMgr_ptr dd, bdd_ptr b);

// ---- Variable order and groups
int dd_get_size(DDMgr_ptr dd);
int dd_get_index_at_level(DDMgr_ptr dd, int level);
int dd_get_level_at_index(DDMgr_ptr dd, int index);
int dd_set_order(DDMgr_ptr dd, int* permutation);
dd_block dd_new_var_block(DDMgr_ptr dd, int index, int size);
// The same block, or none when it would cut a block or be one already
// made: the caller frees only what it made.
dd_block dd_try_new_var_block(DDMgr_ptr dd, int index, int size);
// Whether a variable inserted at level would fall between blocks, so that
// no block of variables gets split by it.
bool dd_level_between_blocks(DDMgr_ptr dd, int level);
bool dd_free_var_block(DDMgr_ptr dd, dd_block group);
// Brings the next automatic reordering back to twice the live nodes after
// the last one, dropping the wait that reorderings which shrank nothing
// earned (Bdp_ForgetFruitlessReorderings).
void dd_forget_fruitless_reorderings(DDMgr_ptr dd);
int get_dd_nodes_allocated(DDMgr_ptr dd);
int dd_checkzeroref(DDMgr_ptr dd);
void walk_dd(DDMgr_ptr dd, VPFCVT f, node_ptr list);
node_ptr map_dd(DDMgr_ptr dd, NPFCVT f, node_ptr list);
int dd_printminterm(DDMgr_ptr dd, dd_ptr d);
// Dumps of n diagrams; inames by DD index (entries may be null), onames by
// output (null for default names). 1 on success, 0 on failure.
int dd_dump_dot(DDMgr_ptr dd, int n, add_ptr* f, const char** inames, const char** onames,
                FILE* fp);
int dd_dump_davinci(DDMgr_ptr dd, int n, add_ptr* f, const char** inames, const char** onames,
                    FILE* fp);
int bdd_DumpBlif(DDMgr_ptr dd, int n, bdd_ptr* f, const char** inames, const char** onames,
                 const char* mname, FILE* fp);
int bdd_DumpBlifBody(DDMgr_ptr dd, int n, bdd_ptr* f, const char** inames, const char** onames,
                     FILE* fp);

// ---- Reordering control and package parameters
int StringConvertToDynOrderType(const char* name);
const char* DynOrderTypeConvertToString(int method);
void dd_autodyn_enable(DDMgr_ptr dd, int method);
void dd_autodyn_disable(DDMgr_ptr dd);
int dd_reordering_status(DDMgr_ptr dd, int* method);
int dd_get_ordering_method(DDMgr_ptr dd);
int dd_reorder(DDMgr_ptr dd, int method, int min_size);
int dd_get_reorderings(DDMgr_ptr dd);
int Dd_dynamic_var_ordering(KorvuEnv_ptr env, DDMgr_ptr dd, int method, int action);
int Dd_action_str_to_enum(const char* name);
const char* Dd_action_enum_to_str(int action);
int dd_set_parameters(DDMgr_ptr dd, OptsHandler_ptr opts, FILE* stream);
int Dd_set_bdd_parameters(KorvuEnv_ptr env, DDMgr_ptr dd, bool show);
int dd_print_stats(KorvuEnv_ptr env, DDMgr_ptr dd, FILE* stream);

// ---- Derived operations
bdd_ptr bdd_get_one_sparse_sat(DDMgr_ptr dd, bdd_ptr b);
bdd_ptr bdd_compute_prime_low(DDMgr_ptr dd, bdd_ptr upper, bdd_ptr lower);
array_t* bdd_compute_primes_low(DDMgr_ptr dd, bdd_ptr upper, bdd_ptr lower);
array_t* bdd_compute_primes(DDMgr_ptr dd, bdd_ptr b);
bdd_ptr bdd_between(DDMgr_ptr dd, bdd_ptr f_min, bdd_ptr f_max);
bdd_ptr add_to_bdd_strict_threshold(DDMgr_ptr dd, add_ptr a, int k);
int calculate_bdd_value(DDMgr_ptr dd, bdd_ptr b, int* values);
int bdd_pick_all_terms(DDMgr_ptr dd, bdd_ptr b, bdd_ptr* vars, int n, bdd_ptr* result, int size);

#endif
