// LTL checking on one trace, without exploring the model: the trace, read
// as a lasso with the given loopback, becomes a constraint on the states
// and inputs of a bounded path, the property is encoded over the same path
// by the SMT bounded-model-checking tableau, and one satisfiability query,
// with the SMT solver or with the SAT solver after conversion to clauses,
// answers whether the property holds on the trace.
#ifndef TABRI_CORE_REQAN_LTLMC_H
#define TABRI_CORE_REQAN_LTLMC_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct Trace_TAG* Trace_ptr;

void Ltlmc_init(KorvuEnv_ptr env);
void Ltlmc_quit(KorvuEnv_ptr env);

// 0 when the property holds on the trace, 1 when it does not, -1 when it
// was refused (past operators: "Error: past operators are currently
// unsupported.Skipping property %N.") or the check failed; the verdict is
// printed on the output. The environment holds the model's BDD encoding,
// over whose symbol table the trace and the property are; loopback is an
// absolute loopback of the trace's length. Nothing is left behind.
int Ltlmc_check_ltlspec_on_trace(KorvuEnv_ptr env, Prop_ptr property, Trace_ptr trace, int loopback,
                                 bool use_smt);

#endif
