// Solver models of an SMT encoder read back as model-level values and
// traces. Values are hash-consed expressions; traces are the caller's
// unless registered with the trace manager.
//
// Traces put the state and frozen values of time i at step i and the
// input values of time i at step i + 1: the inputs of a transition are
// shown with the state they lead to, so step 0 has no inputs and the inputs
// of the last time are dropped.
#ifndef TABRI_CORE_QUENDLE_MODELS_QUENDLE_MODELS_H
#define TABRI_CORE_QUENDLE_MODELS_QUENDLE_MODELS_H

#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/node_fwd.h"
#include "smtsolver/api/quendle.h"

struct BdpNode;
typedef BdpNode* bdd_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct Set_TAG* Set_t;

// Thrown, after the reason is printed on the error stream, for a model
// value that no expression can spell: an integer past the int range. The
// trace readers below catch it and give no trace, so that the verdict the
// model stands for is still reported; anywhere else it ends the command as
// any error does.
struct BroxUnshownModelValue : ErrorMgrRecovery {};

// The value of var given its model value (the error term for none: the
// type's default).
node_ptr brox_model_extract_var_assign(BroxEnc_ptr enc, node_ptr var, brox_term value);
// True when the solver found a model it cannot show: one whose values
// depend on a transcendental term, which no rational spells.
bool Brox_model_not_available(BroxEnc_ptr enc);
// A new trace of k + 1 steps over the symbols, or null when the solver
// gives no models or a value the trace cannot show. type is a TraceType.
Trace_ptr Brox_create_trace_from_brox_model(BroxEnc_ptr enc, NodeList_ptr symbols, int type,
                                            const char* desc, int k);
// Fills steps 0 .. k of a one-step trace; null (the trace destroyed) when
// the solver gives no models or a value the trace cannot show.
Trace_ptr Brox_fill_trace_from_brox_model(BroxEnc_ptr enc, int k, Trace_ptr trace);
// The value of var (or next(var), one time later) at time t; null when
// the variable has no value there.
node_ptr Brox_get_timed_var_value(BroxEnc_ptr enc, node_ptr var, int t);
// The conjunction of var = value (next(var) = value for next entries).
node_ptr _Brox_get_assign(BroxEnc_ptr enc, NodeList_ptr vars);
// Registers and prints a counterexample of k transitions; the trace
// manager owns the trace.
Trace_ptr Brox_models_create_and_print_trace(BroxEnc_ptr enc, int k);

// ---- all-SAT: the models of the current assertions projected on atoms ----
// The atoms of a variable list are the Boolean timed constants of the
// variables the encoder declares directly, at times 0..max_time (-1: the
// encoder's maximum time); an empty or null list gives none. A failing
// enumeration is an internal error.
// The disjunction of the models, each a conjunction of timed literals.
node_ptr Brox_get_all_models_as_expr(BroxEnc_ptr enc, NodeList_ptr vars, int max_time);
// The models as a BDD over current (time 0) and next (time 1) variables,
// its minterms printed on the output stream; the caller frees it. The true
// BDD when the enumeration could not block a model.
bdd_ptr Brox_get_all_models_as_bdd(BroxEnc_ptr enc, NodeList_ptr vars, int max_time);
// The same over a list of variables (time 0), ATTIME and next(v) entries;
// nothing printed. Any other entry is a user error.
bdd_ptr Brox_get_all_models_as_bdd_timed_var_list(BroxEnc_ptr enc, NodeList_ptr timed_vars);
// The models projected on the translations of the Boolean expressions, each
// handed to the callback as a list of literal expressions (timed or untimed
// readings); a zero answer stops. The solver's result: the number of
// models, -1 on error or when stopped, -2 when a model could not be
// blocked.
int Brox_timed_all_sat(BroxEnc_ptr enc, Set_t exprs, int (*callback)(NodeList_ptr, void*),
                       void* data);
int Brox_untimed_all_sat(BroxEnc_ptr enc, Set_t exprs, int (*callback)(NodeList_ptr, void*),
                         void* data);

#endif
