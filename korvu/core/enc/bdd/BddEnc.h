// BddEnc: the BDD encoding of a symbol table. Every Boolean variable of the
// committed layers gets its decision-diagram variables (a state variable
// two, on adjacent levels, the current one above its next copy); model
// expressions become ADDs and BDDs; cubes, masks and minterm arrays of the
// variable classes are kept. The global instance is stored under
// "+:_bdd_enc".
//
// Every BDD or ADD returned is referenced for the caller.
#ifndef KORVU_CORE_ENC_BDD_BDD_ENC_H
#define KORVU_CORE_ENC_BDD_BDD_ENC_H

#include "korvu/core/dd/VarsHandler.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/utils/AddArray.h"
#include "korvu/core/enc/utils/OrdGroups.h"
#include "korvu/core/set/Set.h"

typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;

#define BDD_ENC(x) (reinterpret_cast<BddEnc_ptr>(x))

BddEnc_ptr BddEnc_create(SymbTable_ptr symb_table, BoolEnc_ptr bool_enc,
                         VarsHandler_ptr dd_vars_hndr, OrdGroups_ptr ord_groups);
void BddEnc_destroy(BddEnc_ptr self);

VarsHandler_ptr BddEnc_get_dd_vars_handler(const BddEnc_ptr self);
DDMgr_ptr BddEnc_get_dd_manager(const BddEnc_ptr self);
OrdGroups_ptr BddEnc_get_ord_groups(const BddEnc_ptr self);

int BddEnc_get_var_index_from_name(BddEnc_ptr self, node_ptr name);
node_ptr BddEnc_get_var_name_from_index(const BddEnc_ptr self, int index);
bool BddEnc_has_var_at_index(const BddEnc_ptr self, int index);

bdd_ptr BddEnc_state_var_to_next_state_var(const BddEnc_ptr self, bdd_ptr states);
bdd_ptr BddEnc_next_state_var_to_state_var(const BddEnc_ptr self, bdd_ptr next_states);
add_ptr BddEnc_state_var_to_next_state_var_add(const BddEnc_ptr self, add_ptr states);
add_ptr BddEnc_next_state_var_to_state_var_add(const BddEnc_ptr self, add_ptr next_states);

int BddEnc_get_reordering_count(const BddEnc_ptr self);
void BddEnc_reset_reordering_count(BddEnc_ptr self);
void BddEnc_clean_evaluation_cache(BddEnc_ptr self);

// Bit counts: the state count includes the next-state copies.
int BddEnc_get_state_vars_num(const BddEnc_ptr self);
int BddEnc_get_input_vars_num(const BddEnc_ptr self);
int BddEnc_get_frozen_vars_num(const BddEnc_ptr self);

// ---- Evaluation
AddArray_ptr BddEnc_expr_to_addarray(BddEnc_ptr self, node_ptr expr, node_ptr context);
add_ptr BddEnc_expr_to_add(BddEnc_ptr self, node_ptr expr, node_ptr context);
bdd_ptr BddEnc_expr_to_bdd(BddEnc_ptr self, node_ptr expr, node_ptr context);
add_ptr BddEnc_constant_to_add(const BddEnc_ptr self, node_ptr constant);
// An expression equivalent to the ADD (null when it uses a DD variable
// without a name); sets of values become fresh Boolean variables declared
// in the layer when one is given, UNION chains otherwise.
node_ptr BddEnc_add_to_expr(BddEnc_ptr self, add_ptr add, SymbLayer_ptr det_layer);
node_ptr BddEnc_add_to_scalar_expr(BddEnc_ptr self, add_ptr add, SymbLayer_ptr det_layer);
node_ptr BddEnc_bdd_to_expr(BddEnc_ptr self, bdd_ptr bdd);
// The value of a declared symbol, or null for a variable of array type.
AddArray_ptr BddEnc_get_symbol_add(BddEnc_ptr self, node_ptr name);
// The single leaf of an expression that must be constant.
add_ptr BddEnc_eval_constant(BddEnc_ptr self, node_ptr expr, node_ptr context);
add_ptr BddEnc_eval_sign_add(BddEnc_ptr self, add_ptr a, int sign);
bdd_ptr BddEnc_eval_sign_bdd(BddEnc_ptr self, bdd_ptr b, int sign);
int BddEnc_eval_num(BddEnc_ptr self, node_ptr expr, node_ptr context);
// The legal-code condition of one variable as an ADD.
add_ptr BddEnc_get_var_mask(BddEnc_ptr self, node_ptr var);

// ---- Cubes, masks and minterms
bdd_ptr BddEnc_get_input_vars_cube(const BddEnc_ptr self);
bdd_ptr BddEnc_get_state_vars_cube(const BddEnc_ptr self);
bdd_ptr BddEnc_get_next_state_vars_cube(const BddEnc_ptr self);
bdd_ptr BddEnc_get_frozen_vars_cube(const BddEnc_ptr self);
bdd_ptr BddEnc_get_state_frozen_vars_cube(const BddEnc_ptr self);
bdd_ptr BddEnc_get_state_next_state_frozen_vars_cube(const BddEnc_ptr self);

add_ptr BddEnc_get_input_vars_mask_add(BddEnc_ptr self);
add_ptr BddEnc_get_state_frozen_vars_mask_add(BddEnc_ptr self);
add_ptr BddEnc_get_state_frozen_input_vars_mask_add(BddEnc_ptr self);
bdd_ptr BddEnc_get_input_vars_mask_bdd(BddEnc_ptr self);
bdd_ptr BddEnc_get_state_frozen_vars_mask_bdd(BddEnc_ptr self);
bdd_ptr BddEnc_get_state_frozen_input_vars_mask_bdd(BddEnc_ptr self);
bdd_ptr BddEnc_apply_input_vars_mask_bdd(BddEnc_ptr self, bdd_ptr inputs);
bdd_ptr BddEnc_apply_state_frozen_vars_mask_bdd(BddEnc_ptr self, bdd_ptr states);
bdd_ptr BddEnc_apply_state_frozen_input_vars_mask_bdd(BddEnc_ptr self, bdd_ptr states_inputs);

// One minterm of the set over the state and frozen variables (the first,
// unconstrained variables false).
bdd_ptr BddEnc_pick_one_state(const BddEnc_ptr self, bdd_ptr states);
bdd_ptr BddEnc_pick_one_input(const BddEnc_ptr self, bdd_ptr inputs);

// Selection masks: 1 current state, 2 next state, 4 input, 8 frozen.
bdd_ptr BddEnc_get_layer_vars_cube(const BddEnc_ptr self, SymbLayer_ptr layer, int mask);
bdd_ptr BddEnc_get_vars_cube(const BddEnc_ptr self, Set_t vars, int mask);
bdd_ptr BddEnc_get_unfiltered_vars_cube(const BddEnc_ptr self, Set_t vars);
bool BddEnc_is_var_in_cube(const BddEnc_ptr self, node_ptr name, add_ptr cube);

add_ptr BddEnc_apply_input_vars_mask_add(BddEnc_ptr self, add_ptr a);
add_ptr BddEnc_apply_state_frozen_vars_mask_add(BddEnc_ptr self, add_ptr a);
add_ptr BddEnc_apply_state_frozen_input_vars_mask_add(BddEnc_ptr self, add_ptr a);

bdd_ptr BddEnc_pick_one_input_state(const BddEnc_ptr self, bdd_ptr b);
bdd_ptr BddEnc_pick_one_state_rand(const BddEnc_ptr self, bdd_ptr b);
bdd_ptr BddEnc_pick_one_input_rand(const BddEnc_ptr self, bdd_ptr b);
bdd_ptr BddEnc_pick_one_input_state_rand(const BddEnc_ptr self, bdd_ptr b);
// Fill result with the n minterms; true when the enumeration failed.
bool BddEnc_pick_all_terms_states(const BddEnc_ptr self, bdd_ptr b, bdd_ptr* result, int n);
bool BddEnc_pick_all_terms_inputs(const BddEnc_ptr self, bdd_ptr b, bdd_ptr* result, int n);
bool BddEnc_pick_all_terms_states_inputs(const BddEnc_ptr self, bdd_ptr b, bdd_ptr* result, int n);

double BddEnc_count_states_of_add(const BddEnc_ptr self, add_ptr add);
double BddEnc_get_minterms_of_bdd(const BddEnc_ptr self, bdd_ptr bdd);
double BddEnc_get_minterms_of_add(const BddEnc_ptr self, add_ptr add);
double BddEnc_count_states_of_bdd(const BddEnc_ptr self, bdd_ptr states);
double BddEnc_count_inputs_of_bdd(const BddEnc_ptr self, bdd_ptr inputs);
double BddEnc_count_states_inputs_of_bdd(const BddEnc_ptr self, bdd_ptr states_inputs);

// ---- Dumps: 0 when the dump succeeded, 1 otherwise. Variables are named
// on the levels; labels name the array's elements (null for default names).
int BddEnc_dump_addarray_dot(BddEnc_ptr self, AddArray_ptr addarray, const char** labels,
                             FILE* outfile);
int BddEnc_dump_addarray_davinci(BddEnc_ptr self, AddArray_ptr addarray, const char** labels,
                                 FILE* outfile);
// Evaluates car(parsed_expr) and dumps it: format 1 dot, 2 daVinci; the
// elements are named by str_constr ("%s[%0*d]" for each element of an array).
int BddEnc_dump_expr(const BddEnc_ptr self, const node_ptr parsed_expr, const char* str_constr,
                     int format, FILE* outfile);

// ---- Printing
// Called for every printed (symbol, value) pair instead of "%N = %N\n".
typedef void (*VPFBEFNNV)(BddEnc_ptr enc, FILE* out, node_ptr symbol, node_ptr value, void* arg);

void BddEnc_print_bdd_begin(BddEnc_ptr self, NodeList_ptr symbols, bool changes_only);
void BddEnc_print_bdd_end(BddEnc_ptr self);
// Prints one assignment of the BDD; the number of lines printed.
int BddEnc_print_bdd(BddEnc_ptr self, bdd_ptr bdd, VPFBEFNNV p_fun, FILE* out, void* arg);

// One satisfying assignment of the symbols as a new CONS list of
// EQUAL(symbol, value); with only_relevant, only symbols meeting the cube.
node_ptr BddEnc_assign_symbols(BddEnc_ptr self, bdd_ptr bdd, NodeList_ptr symbols,
                               bool only_relevant, bdd_ptr* result_bdd);
void BddEnc_print_set_of_states(BddEnc_ptr self, bdd_ptr states, bool changes_only,
                                bool print_defines, VPFBEFNNV p_fun, FILE* out, void* arg);

void BddEnc_print_set_of_inputs(BddEnc_ptr self, bdd_ptr inputs, bool changes_only, VPFBEFNNV p_fun,
                                FILE* out, void* arg);
void BddEnc_print_set_of_state_input_pairs(BddEnc_ptr self, bdd_ptr pairs, bool changes_only,
                                           VPFBEFNNV p_fun, FILE* out, void* arg);
// Every model of the BDD over the state, frozen, input and next-state
// variables, one line each.
void BddEnc_print_set_of_trans_models(BddEnc_ptr self, bdd_ptr bdd, FILE* out);
NodeList_ptr BddEnc_get_vars_in_cube(BddEnc_ptr self, bdd_ptr cube, NodeList_ptr vars,
                                     bool include_next);
void BddEnc_print_vars_in_cube(BddEnc_ptr self, bdd_ptr cube, NodeList_ptr vars, FILE* out);

// The BDD as a formula over the listed scalar variables (no NEXT nodes or
// bits in the list): essential literals first, then case splits.
node_ptr BddEnc_bdd_to_wff(BddEnc_ptr self, bdd_ptr bdd, NodeList_ptr vars);
void BddEnc_print_bdd_wff(BddEnc_ptr self, bdd_ptr bdd, NodeList_ptr vars, bool do_sharing,
                          bool do_indent, int start_at_column, FILE* out);

// "formula models: %g (2^%g)" and the models or the formula.
void BddEnc_print_formula_info(BddEnc_ptr self, node_ptr formula, bool print_models,
                               bool print_formula, FILE* out);
// The formula is the left child of constr; it must be a predicate.
void BddEnc_print_formula(KorvuEnv_ptr env, node_ptr constr, bool print_models, bool print_formula);
// One list of COLON(symbol, value) pairs per prime implicant of the formula.
node_ptr BddEnc_ComputePrimeImplicants(BddEnc_ptr self, const array_t* layer_names,
                                       bdd_ptr formula);

// ---- Variable order
// The encoded variables in level order: kind 1 lists bits, any other kind
// scalar variables at their first bit; next-state variables never appear.
NodeList_ptr BddEnc_get_var_ordering(const BddEnc_ptr self, int kind);
// Asks the next commit to create the variable var just below the variable
// below (after the variables placed below it before), when that splits no
// block and no freed variables wait for reuse; otherwise the commit places
// it as usual. Only the place of var changes, never what is encoded.
void BddEnc_place_below(BddEnc_ptr self, node_ptr var, node_ptr below);
// Reorders all encoded variables after the groups (the caller's).
void BddEnc_force_order(BddEnc_ptr self, OrdGroups_ptr groups);
// Reads an open variable-order file and forces its order.
void BddEnc_force_order_from_file(BddEnc_ptr self, FILE* orderfile);
// Moves the listed variables to the top of the order, each state variable
// followed by its next copy unless that is listed itself.
void bdd_enc_shuffle_variables_order(BddEnc_ptr self, NodeList_ptr vars);
void bdd_enc_dissolve_committed_groups(BddEnc_ptr self);
int BddEnc_write_var_ordering(const BddEnc_ptr self, const char* output_order_file_name, int kind);

#endif
