/* The flat interface of the SMT IC3 engine, over an opaque handle made on a
 * solver environment (whose term manager every term passed in or out belongs
 * to). Every function catches every exception: a failure returns the
 * function's failure value (-1, a null term or pointer, 0 for
 * brox_ic3_get_property_kind; brox_ic3_prove returns the error's code) and
 * keeps its message as the handle's last error, which a later success does
 * not clear. The null handle gives the failure value at once. Returned term
 * arrays, strings and statistics arrays are on the C heap: the caller frees
 * them with free (each statistics string, then the array). */
#ifndef IC3SMT_IC3SMT_H
#define IC3SMT_IC3SMT_H

#include <stddef.h>
#include <stdio.h>

#include "smtsolver/api/quendle.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct brox_ic3 {
  void* repr;
} brox_ic3;

/* Null handle for a null environment or a failure to build. */
brox_ic3 brox_create_ic3(brox_env env);
void brox_destroy_ic3(brox_ic3 ic3);
/* Owned by the handle; null for the null handle. */
const char* brox_ic3_last_error_message(brox_ic3 ic3);

/* 0 for level 0, 3 for 1, 4 for 2 and 5 for anything else. */
int brox_ic3_set_verbosity(brox_ic3 ic3, int level);
/* Whether the engine times its steps for brox_ic3_stats (on by default); off,
   the time figures are 0. 0 on success. */
int brox_ic3_set_timing(brox_ic3 ic3, int on);
/* "section.option": split at the first "."; 0 on success. */
int brox_ic3_setopt(brox_ic3 ic3, const char* name, const char* value);
/* Sectioned option text; any failure is "Error reading configuration". */
int brox_ic3_parse_opts(brox_ic3 ic3, const char* text);
char* brox_ic3_opthelp(brox_ic3 ic3);

int brox_ic3_add_state_var(brox_ic3 ic3, brox_term cur, brox_term next);
int brox_ic3_set_init(brox_ic3 ic3, brox_term f);
int brox_ic3_set_trans(brox_ic3 ic3, brox_term f);
int brox_ic3_add_invar_property(brox_ic3 ic3, brox_term f);
/* kind 1 invariant, 2 liveness (other non-zero kinds: invariant); the index. */
int brox_ic3_add_property(brox_ic3 ic3, brox_term f, int kind);
int brox_ic3_add_init_constraint(brox_ic3 ic3, brox_term f);
int brox_ic3_add_trans_constraint(brox_ic3 ic3, brox_term f);
int brox_ic3_add_param(brox_ic3 ic3, brox_term p);
int brox_ic3_add_predicate(brox_ic3 ic3, brox_term p);
int brox_ic3_set_kzeno_time_var(brox_ic3 ic3, brox_term v);
int brox_ic3_set_kzeno_bound(brox_ic3 ic3, int prop_idx, brox_term bound);
int brox_ic3_add_diverging_var(brox_ic3 ic3, brox_term var, unsigned n, brox_term* preds);

int brox_ic3_num_state_vars(brox_ic3 ic3);
int brox_ic3_get_state_var(brox_ic3 ic3, int idx, brox_term* out_cur, brox_term* out_next);
brox_term brox_ic3_get_init(brox_ic3 ic3);
brox_term brox_ic3_get_trans(brox_ic3 ic3);
int brox_ic3_num_properties(brox_ic3 ic3);
brox_term brox_ic3_get_property(brox_ic3 ic3, int idx);
int brox_ic3_get_property_kind(brox_ic3 ic3, int idx);
int brox_ic3_num_params(brox_ic3 ic3);
brox_term brox_ic3_get_param(brox_ic3 ic3, int idx);
int brox_ic3_num_predicates(brox_ic3 ic3);
brox_term brox_ic3_get_predicate(brox_ic3 ic3, int idx);

/* Modes: 0 concrete IC3, 1 implicit abstraction, 2 parameter synthesis,
 * 3 abstraction with parameters, 4 BMC, 5 CTIGAR, 6 k-induction. */
int brox_ic3_init(brox_ic3 ic3, int mode);
typedef int (*brox_ic3_search_bound_callback)(int bound, void* user_data);
typedef int (*brox_ic3_param_region_callback)(brox_term region, void* user_data);
typedef int (*brox_ic3_param_layer_callback)(int layer, void* user_data);
int brox_ic3_set_search_bound_callback(brox_ic3 ic3, brox_ic3_search_bound_callback cb,
                                       void* user_data);
int brox_ic3_set_param_region_callbacks(brox_ic3 ic3, brox_ic3_param_region_callback region,
                                        brox_ic3_param_layer_callback layer, void* user_data);
/* 0 holds, 1 violated; negative codes: -1 generic, -2 invalid property
 * index, -3 not initialised, -4 unknown, -5 refinement failure. */
int brox_ic3_prove(brox_ic3 ic3, int prop_idx);
/* Each step's literals, a null term after each step, one more at the end;
 * for a proof, the invariant's clauses the same way (k-induction gives its
 * property, inductive only over the proof's depth of distinct states). A
 * step is never empty: an empty clause is the false term, a step without
 * values the true term. */
brox_term* brox_ic3_witness(brox_ic3 ic3);
int brox_ic3_witness_loopback(brox_ic3 ic3);
brox_term* brox_ic3_witness_diverging_vars(brox_ic3 ic3);
/* Name, value, name, value, ..., null. */
char** brox_ic3_stats(brox_ic3 ic3);

/* Transition systems as SMT-LIB 2 text: VMT (annotated terms) or a Horn
 * problem is read, replacing the handle's system; VMT or Horn clauses are
 * written. The text forms return 0 or a C-heap string (the caller frees it);
 * the file forms read from or append at the file's current position, flush
 * and return 0; they never open or close the file. Failures: -1 or null,
 * the message kept as the last error. */
int brox_ic3_from_smtlib2(brox_ic3 ic3, const char* text);
int brox_ic3_from_smtlib2_file(brox_ic3 ic3, FILE* f);
char* brox_ic3_to_smtlib2(brox_ic3 ic3);
int brox_ic3_to_smtlib2_file(brox_ic3 ic3, FILE* f);
char* brox_ic3_to_smtlib2_horn(brox_ic3 ic3);
int brox_ic3_to_smtlib2_horn_file(brox_ic3 ic3, FILE* f);

#ifdef __cplusplus
}
#endif

#endif
