/* Flat interface of the Boolean IC3 library. A handle holds one AIGER model
   (loaded once), the option set, and the prover, simplifier, constraint
   extractor and certificate checker of the last prove, which later calls
   read. Every function accepts a NULL handle and then fails without a
   message. Results: 0 success or "holds", -1 error, with the error text kept
   in the handle (quorvex_last_error_message) where a message is named.
   Blocks returned for keeping (witness and statistics arrays, their strings,
   the help text) come from the C allocator and are released one by one with
   quorvex_free; strings returned as const char * stay owned by the handle. */
#ifndef QUORVEX_QUORVEX_H
#define QUORVEX_QUORVEX_H

namespace quorvex {
struct aiger;
}

extern "C" {

typedef struct quorvex_handle quorvex_handle;

/* Told each new search bound; the IC3 engines ignore the result. */
typedef int (*quorvex_search_bound_fn)(int bound, void* user);
/* A parameter region as AIGER literals (2v + sign) ended by 0; 0 stops. */
typedef int (*quorvex_param_region_fn)(const int* lits, void* user);
/* The cardinality bound of a completed layer; 0 stops. */
typedef int (*quorvex_param_layer_fn)(int k, void* user);

quorvex_handle* quorvex_new(void);
/* Loads the model (borrowed for the call only). -1 for a NULL model, a
   second call, or a model the library cannot load (no message). */
int quorvex_init(quorvex_handle* h, quorvex::aiger* model);
/* -1 for a NULL argument (no message) or a rejected name or value. */
int quorvex_setopt(quorvex_handle* h, const char* name, const char* value);
/* The value text, owned by the handle until the next call; NULL on error. */
const char* quorvex_getopt(quorvex_handle* h, const char* name);
/* Newly allocated help text; NULL on error. */
char* quorvex_opthelp(quorvex_handle* h);
/* A NULL function removes the callback. */
int quorvex_set_search_bound_callback(quorvex_handle* h, quorvex_search_bound_fn fn, void* user);
int quorvex_set_param_region_callbacks(quorvex_handle* h, quorvex_param_region_fn region,
                                       quorvex_param_layer_fn layer, void* user);
/* Clauses of AIGER literals, each ended by 0, the list by a second 0; the
   list is copied. An empty clause is refused ("empty initial clause"). */
int quorvex_set_initial_clauses(quorvex_handle* h, const int* list);
/* 0 holds, 1 violated, 2 bound reached or undecided, -1 error. */
int quorvex_prove(quorvex_handle* h, unsigned prop_index);
/* The last prove's counterexample (an optional loop value, 0 or more, then
   rows of AIGER literals each ended by 0, then 0) or invariant (clauses,
   same layout, no loop value). An empty trace row is the literal 1; the
   invariant false is a latch and its negation, two unit clauses. Newly
   allocated; NULL on error. */
int* quorvex_witness(quorvex_handle* h);
/* 1 the certificate of the last prove is valid, 0 invalid, -1 error. */
int quorvex_check_witness(quorvex_handle* h);
/* Writes the certificate check as an SMT-LIB 2 script; 0 once written. */
int quorvex_dump_check_witness(quorvex_handle* h, const char* path);
int quorvex_do_check_dump_witness(quorvex_handle* h, const char* path);
/* Newly allocated NULL-terminated array of name and value strings. */
char** quorvex_stats(quorvex_handle* h);
const char* quorvex_last_error_message(quorvex_handle* h);
void quorvex_free(void* p);
void quorvex_delete(quorvex_handle* h);
}

#endif
