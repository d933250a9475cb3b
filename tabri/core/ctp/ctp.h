// Trace property sets: which stored traces falsify which invariants. The
// relation lives in the environment under "_ctp_" from the first run to
// Ctp_quit; later runs add properties and traces to it. Each check asks one
// satisfiability question per step of the trace (the property's negation
// with the step's values), with the SMT encoder or an incremental SAT
// solver, the choice being fixed by the first run.
//
// Ownership: properties and traces stay the caller's (the property
// database's and the trace manager's); the state keeps only pointers to
// them, so they must outlive it. The stream manager is the caller's too.
// Errors (no incremental SAT solver, a solver answer that is neither sat
// nor unsat) print their message and fail the running command with status
// 1 through the error manager; no property is then counted as holding.
#ifndef TABRI_CORE_CTP_CTP_H
#define TABRI_CORE_CTP_CTP_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;
typedef struct Olist_TAG* Olist_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct CtpState_TAG* CtpState_ptr;

#define CTP_STATE_KEY "_ctp_"

// Report kinds: by property, by trace (both text), XML.
enum CtpReportKind { CTP_REPORT_BY_PROPERTY = 1, CTP_REPORT_BY_TRACE = 2, CTP_REPORT_XML = 3 };

void Ctp_init(KorvuEnv_ptr env);
void Ctp_quit(KorvuEnv_ptr env);

// Prints the note that only invariants are considered, then runs the
// worker. properties is a list of Prop, traces a list of registered Trace;
// both lists stay the caller's. Returns 0 after a report of kinds 1 to 3,
// otherwise the kind (nothing is reported).
int Ctp_run(KorvuEnv_ptr env, StreamMgr_ptr streams, Olist_ptr properties, Olist_ptr traces,
            bool use_smt, int report_kind);
int ctp_worker(KorvuEnv_ptr env, StreamMgr_ptr streams, Olist_ptr properties, Olist_ptr traces,
               bool use_smt, int report_kind);

// True when the invariant holds on every checked step of the trace: every
// state, or every transition when the property needs rewriting.
bool ctp_check_invar_on_trace(CtpState_ptr state, Prop_ptr property, Trace_ptr trace);

// Frees the stored relation and its encodings, if any.
void ctp_destroy(KorvuEnv_ptr env);

// What a solver answer means for one step: true for a violation (sat),
// false when the step satisfies the invariant (unsat); any other answer
// fails the command with "Unexpected result from SAT_SOLVER (%d)" or
// "Unexpected result from Quendle (%d)". answer is the SAT solver's result
// code, or BroxEnc_solve's answer with use_smt.
bool ctp_step_violates(KorvuEnv_ptr env, bool use_smt, int answer);

#endif
