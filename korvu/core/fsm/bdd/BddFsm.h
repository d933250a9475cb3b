// A finite-state machine as decision diagrams over the variables of a BDD
// encoding: initial states, state invariant, input constraints, a
// partitioned transition relation and fairness lists, with the symbolic
// operators of the BDD engines (images, reachable-state rings, deadlocks,
// fair states). Every BDD returned is a new reference for the caller; BDD
// arguments are borrowed.
#ifndef KORVU_CORE_FSM_BDD_BDD_FSM_H
#define KORVU_CORE_FSM_BDD_BDD_FSM_H

#include <cstdio>

#include "korvu/core/dd/dd.h"
#include "korvu/core/fsm/bdd/BddFsmCache.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/trans/bdd/BddTrans.h"

typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

#define BDD_FSM(x) (reinterpret_cast<BddFsm_ptr>(x))
#define BDD_FSM_CHECK_INSTANCE(x) ((x) != nullptr)

typedef enum BddFsm_dir {
  BDD_FSM_DIR_BWD = 0,
  BDD_FSM_DIR_FWD = 1,
} BddFsm_dir;

// ---- Life cycle and accessors
BddFsm_ptr BddFsm_create(BddEnc_ptr encoding, bdd_ptr init, bdd_ptr invar_states,
                         bdd_ptr invar_inputs, BddTrans_ptr trans, JusticeList_ptr justice,
                         CompassionList_ptr compassion);
void BddFsm_destroy(BddFsm_ptr self);
BddFsm_ptr BddFsm_copy(const BddFsm_ptr self);
void BddFsm_copy_cache(BddFsm_ptr self, const BddFsm_ptr other, bool keep_family);

bdd_ptr BddFsm_get_init(const BddFsm_ptr self);
bdd_ptr BddFsm_get_state_constraints(const BddFsm_ptr self);
bdd_ptr BddFsm_get_input_constraints(const BddFsm_ptr self);
BddTrans_ptr BddFsm_get_trans(const BddFsm_ptr self);
JusticeList_ptr BddFsm_get_justice(const BddFsm_ptr self);
CompassionList_ptr BddFsm_get_compassion(const BddFsm_ptr self);
BddEnc_ptr BddFsm_get_bdd_encoding(const BddFsm_ptr self);

void BddFsm_set_init(BddFsm_ptr self, bdd_ptr init);
void BddFsm_set_state_constraints(BddFsm_ptr self, bdd_ptr constraints);
void BddFsm_set_input_constraints(BddFsm_ptr self, bdd_ptr constraints);
void BddFsm_set_trans(BddFsm_ptr self, BddTrans_ptr trans);
void BddFsm_set_justice(BddFsm_ptr self, JusticeList_ptr justice);
void BddFsm_set_compassion(BddFsm_ptr self, CompassionList_ptr compassion);

// ---- Images
bdd_ptr BddFsm_get_forward_image(const BddFsm_ptr self, bdd_ptr states);
bdd_ptr BddFsm_get_constrained_forward_image(const BddFsm_ptr self, bdd_ptr states,
                                             bdd_ptr constraints);
bdd_ptr BddFsm_get_sins_constrained_forward_image(const BddFsm_ptr self, bdd_ptr states,
                                                  bdd_ptr constraints);
bdd_ptr BddFsm_get_forward_image_states_inputs(const BddFsm_ptr self, bdd_ptr states);
bdd_ptr BddFsm_get_constrained_forward_image_states_inputs(const BddFsm_ptr self, bdd_ptr states,
                                                           bdd_ptr constraints);
bdd_ptr BddFsm_get_backward_image(const BddFsm_ptr self, bdd_ptr states);
bdd_ptr BddFsm_get_constrained_backward_image(const BddFsm_ptr self, bdd_ptr states,
                                              bdd_ptr constraints);
bdd_ptr BddFsm_get_weak_backward_image(const BddFsm_ptr self, bdd_ptr states);
bdd_ptr BddFsm_get_strong_backward_image(const BddFsm_ptr self, bdd_ptr states);
bdd_ptr BddFsm_get_k_backward_image(const BddFsm_ptr self, bdd_ptr states, int k);
bdd_ptr BddFsm_states_to_states_get_inputs(const BddFsm_ptr self, bdd_ptr cur_states,
                                           bdd_ptr next_states);
bdd_ptr BddFsm_states_inputs_to_states(const BddFsm_ptr self, bdd_ptr si);
bdd_ptr BddFsm_states_inputs_to_inputs(const BddFsm_ptr self, bdd_ptr si);
bdd_ptr BddFsm_get_states_inputs_constraints(const BddFsm_ptr self, BddFsm_dir dir);
bdd_ptr BddFsm_get_monolithic_trans_bdd(BddFsm_ptr self);

// ---- Reachable states
bdd_ptr BddFsm_get_reachable_states(BddFsm_ptr self);
bool BddFsm_compute_reachable(BddFsm_ptr self, int k, int t, int* diameter);
bool BddFsm_expand_cached_reachable_states(BddFsm_ptr self, int k, int max_seconds);
bool BddFsm_get_cached_reachable_states(const BddFsm_ptr self, bdd_ptr** layers, int* size);
void BddFsm_update_cached_reachable_states(BddFsm_ptr self, node_ptr layers, int size,
                                           bool completed);
bool BddFsm_reachable_states_computed(BddFsm_ptr self);
bool BddFsm_has_cached_reachable_states(const BddFsm_ptr self);
void BddFsm_set_reachable_states(BddFsm_ptr self, bdd_ptr reachable);
void BddFsm_copy_reachable_states(BddFsm_ptr self, BddFsm_ptr other, bool keep_family,
                                  bool force_calculation);
bdd_ptr BddFsm_get_reachable_states_at_distance(BddFsm_ptr self, int distance);
int BddFsm_get_distance_of_states(BddFsm_ptr self, bdd_ptr states);
int BddFsm_get_minimum_distance_of_states(BddFsm_ptr self, bdd_ptr states);
int BddFsm_get_diameter(BddFsm_ptr self);
bdd_ptr BddFsm_get_not_successor_states(BddFsm_ptr self);
bdd_ptr BddFsm_get_deadlock_states(BddFsm_ptr self);
bool BddFsm_is_total(BddFsm_ptr self);
bool BddFsm_is_deadlock_free(BddFsm_ptr self);

// ---- Products
void BddFsm_apply_synchronous_product(BddFsm_ptr self, const BddFsm_ptr other);
void BddFsm_apply_synchronous_product_custom_varsets(BddFsm_ptr self, const BddFsm_ptr other);
void BddFsm_apply_synchronous_product_extended(BddFsm_ptr self, const BddFsm_ptr other,
                                               bool with_init);

// ---- Fair states and the machine check
bdd_ptr BddFsm_get_fair_states_inputs(BddFsm_ptr self);
bdd_ptr BddFsm_get_revfair_states_inputs(BddFsm_ptr self);
bdd_ptr BddFsm_get_fair_states(BddFsm_ptr self);
bdd_ptr BddFsm_get_revfair_states(BddFsm_ptr self);
bool BddFsm_is_fair_states(BddFsm_ptr self, bdd_ptr states);
void BddFsm_check_machine(BddFsm_ptr self);

// ---- Reports
// Transition-table formats: 0 prints only the count.
#define BDD_FSM_TRANS_PRINTER_SMV 1
#define BDD_FSM_TRANS_PRINTER_CSV 2
#define BDD_FSM_TRANS_PRINTER_DOT 3

typedef struct BddFsmTransIter_TAG* BddFsmTransIter_ptr;
typedef struct BddFsmTransition_TAG* BddFsmTransition_ptr;
// Action 0 header, 1 one transition, 2 footer.
typedef void (*BddFsmTransPrinter)(KorvuEnv_ptr env, BddFsmTransIter_ptr iter,
                                   BddFsmTransition_ptr trans, int action, FILE* out);

void BddFsm_print_info(const BddFsm_ptr self, FILE* file);
void BddFsm_print_reachable_states_info(const BddFsm_ptr self, bool print_states,
                                        bool print_defines, bool print_formula, FILE* file);
void BddFsm_print_fair_states_info(const BddFsm_ptr self, bool print_states, FILE* file);
void BddFsm_print_fair_state_input_pairs_info(const BddFsm_ptr self, bool print, FILE* file);
void BddFsm_print_fair_transitions_info(const BddFsm_ptr self, int format, FILE* file);
// The number of (state-input pair, next state) transitions out of the pairs.
double BddFsm_count_transitions(const BddFsm_ptr self, bdd_ptr constraints);

// The report of the environment's main machine (reachable states) or of
// the given one, between two lines of 70 "#" on the output stream.
void BddFsm_print_reachable_states(const BddFsm_ptr self, KorvuEnv_ptr env, FILE* file,
                                   bool print_states, bool print_defines, bool print_formula);
void BddFsm_print_fair_states(const BddFsm_ptr self, KorvuEnv_ptr env, FILE* file,
                              bool print_states);
void BddFsm_print_fair_transitions(const BddFsm_ptr self, KorvuEnv_ptr env, FILE* file, int format);
void BddFsm_print_fair_state_input_pairs(const BddFsm_ptr self, KorvuEnv_ptr env, FILE* file,
                                         bool print);

void BddFsmTrans_print_smv(KorvuEnv_ptr env, BddFsmTransIter_ptr iter, BddFsmTransition_ptr trans,
                           int action, FILE* out);
void BddFsmTrans_print_csv(KorvuEnv_ptr env, BddFsmTransIter_ptr iter, BddFsmTransition_ptr trans,
                           int action, FILE* out);
void BddFsmTrans_print_dot(KorvuEnv_ptr env, BddFsmTransIter_ptr iter, BddFsmTransition_ptr trans,
                           int action, FILE* out);

// "smv", "csv", "dot" (letter case matters); -1 for any other text.
int BddFsm_trans_printer_format_from_string(const char* text);
const char* BddFsm_trans_printer_format_to_string(int format);
// A new array (free with FREE) of the three formats; *count is 3.
int* BddFsm_trans_printer_get_avail_formats(int* count);

// Writes parts of the environment's main machine, and the expression's
// ADDs when given, as one dot graph; the dot writer's result.
int BddFsm_dump_fsm(const BddFsm_ptr self, KorvuEnv_ptr env, node_ptr expr, const char* label,
                    bool dump_init, bool dump_invar, bool dump_trans, bool dump_fair,
                    bool dump_reachable, FILE* outfile);

// Justice-emptiness algorithms of the LTL checker.
typedef enum BddOregJusticeEmptinessBddAlgorithmType {
  BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_INVALID = -1,
  BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_BWD = 0,
  BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_FWD = 1,
} BddOregJusticeEmptinessBddAlgorithmType;

BddOregJusticeEmptinessBddAlgorithmType Bdd_BddOregJusticeEmptinessBddAlgorithmType_from_string(
    const char* name);
const char* Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(int kind);
void Bdd_print_available_BddOregJusticeEmptinessBddAlgorithms(FILE* file);

// Options the forward Emerson-Lei algorithm needs, as a bit set.
#define BDD_ELFWD_OPT_FORWARD_SEARCH 1
#define BDD_ELFWD_OPT_LTL_TABLEAU_FORWARD_SEARCH 2
#define BDD_ELFWD_OPT_USE_REACHABLE_STATES 4
#define BDD_ELFWD_OPT_COUNTER_EXAMPLES 8
#define BDD_ELFWD_OPT_ALL 15

bool Bdd_elfwd_check_options(KorvuEnv_ptr env, unsigned int which_options, bool on_fail_print);
// The saved values: one byte per option bit, in bit order; free them with
// Bdd_elfwd_restore_options.
void* Bdd_elfwd_check_set_and_save_options(KorvuEnv_ptr env, unsigned int which_options);
void Bdd_elfwd_restore_options(KorvuEnv_ptr env, unsigned int which_options, void* saved);

#endif
