// Solver queries, property creation, CPU timers and text patterns of the
// hybrid layer.
#ifndef SENVIL_CORE_SMT_SENVIL_SMT_UTILS_H
#define SENVIL_CORE_SMT_SENVIL_SMT_UTILS_H

#include "korvu/core/prob/prop/Prop.h"

typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct node_TAG* node_ptr;
typedef struct PropDbAccessor_TAG* PropDbAccessor_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct Trace_TAG* Trace_ptr;

// Private encoder stacks: an SMT encoder over a BDD encoder over a Boolean
// encoder, all over one symbol table whose non-Boolean layers they hold;
// the SMT encoder is the handle, the creator's, destroyed (with the two
// beneath it, the table left alone) by sen_vil_utils_destroy_all_enc. The
// solver generates models, unsat cores and interpolants as asked; with
// tracing its API calls go to the named file, without it tracing stops
// for later solver environments.
BroxEnc_ptr sen_vil_utils_create_all_enc(SymbTable_ptr st, bool unsat_core, bool interpolation,
                                         bool tracing, const char* tracing_file);
// An SMT encoder (the caller's) over a BDD encoder that stays the caller's.
BroxEnc_ptr sen_vil_utils_new_menc(BddEnc_ptr bdd, bool unsat_core, bool interpolation,
                                   bool tracing, const char* tracing_file);
void sen_vil_utils_destroy_all_enc(BroxEnc_ptr enc);
// Every assertion and backtrack point goes; declarations stay.
void sen_vil_utils_reset_menc(BroxEnc_ptr enc);

// The environment's Boolean, BDD and SMT encodings (created when missing)
// with layer "model" committed, and an SMT evaluator for trace defines;
// deinit takes layer "model" out of them again.
void senvil_utils_init_encodings(KorvuEnv_ptr env);
void senvil_utils_deinit_encodings(KorvuEnv_ptr env);

// With the option "counter_examples": the header and the registered trace
// printed by the default plugin, every layer of the symbol table shown.
void senvil_utils_print_res_trace(KorvuEnv_ptr env, StreamMgr_ptr streams, Trace_ptr trace,
                                  const char* header);

// The conjunction (from TRUE, in the solver's order) of the unsat core of
// the last unsatisfiable check, or of the formulas asserted now, as timed
// expressions. A solver failure raises an internal error with its message;
// the unchecked twin gives TRUE then.
node_ptr sen_vil_utils_get_unsat_core(BroxEnc_ptr enc);
node_ptr sen_vil_utils_get_asserted_formulas(BroxEnc_ptr enc);
node_ptr sen_vil_utils_get_asserted_expr(BroxEnc_ptr enc);

// A new property of the expression in the database: its index, or -1 when
// a property of no type is not a well-typed specification (said on the
// error stream) or the database refuses it.
int senvil_utils_prop_db_create_and_add(KorvuEnv_ptr env, PropDbAccessor_ptr db, SymbTable_ptr st,
                                        node_ptr expr, Prop_Type type);

// User CPU time of the process, in seconds.
double sen_vil_stats_get_time();
// start := now; then start := now - start.
void sen_vil_stats_start_timer(double* start);
void sen_vil_stats_stop_timer(double* start);
void sen_vil_stats_print_timer(StreamMgr_ptr streams, const char* label, double seconds);
void sen_vil_stats_print_proc(KorvuEnv_ptr env, const char* label, int id, node_ptr name);

// True when the text contains a match of the POSIX extended regular
// expression; a pattern that does not compile raises an internal error.
bool sen_vil_match_pattern(KorvuEnv_ptr env, const char* pattern, const char* text);

#endif
