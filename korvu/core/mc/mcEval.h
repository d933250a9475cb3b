// CTL evaluation over a BDD machine under fairness, and CTL witnesses.
#ifndef KORVU_CORE_MC_MCEVAL_H
#define KORVU_CORE_MC_MCEVAL_H

#include "korvu/core/utils/node_fwd.h"

typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BdpNode* bdd_ptr;
typedef struct DDMgr_TAG* DDMgr_ptr;
typedef struct OStream_TAG* OStream_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Trace_TAG* Trace_ptr;

bdd_ptr eval_ctl_spec(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context);
node_ptr eval_formula_list(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr nodes, node_ptr context);
void free_formula_list(DDMgr_ptr dd, node_ptr list);

bdd_ptr ex(BddFsm_ptr fsm, bdd_ptr f);
bdd_ptr ef(BddFsm_ptr fsm, bdd_ptr f);
bdd_ptr eg(BddFsm_ptr fsm, bdd_ptr f);
bdd_ptr eu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g);
bdd_ptr au(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g);
bdd_ptr ebu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g, int inf, int sup);
bdd_ptr abu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g, int inf, int sup);
bdd_ptr ebf(BddFsm_ptr fsm, bdd_ptr g, int inf, int sup);
bdd_ptr ebg(BddFsm_ptr fsm, bdd_ptr g, int inf, int sup);
bdd_ptr eg_si(BddFsm_ptr fsm, bdd_ptr g_si);
bdd_ptr eu_si(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g);
bdd_ptr ex_si(BddFsm_ptr fsm, bdd_ptr si);

// Witnesses: paths are CONS lists of BDDs, newest first (state, input,
// state, ...), each cell owning one reference.
node_ptr explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula, node_ptr context);
node_ptr ex_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f);
node_ptr eu_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g);
node_ptr eg_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr g);
// As eu_explain towards the states of g_si (state-input pairs), then one
// step under an input of g_si into `target` when g_si constrains inputs.
node_ptr eu_si_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g_si,
                       bdd_ptr target);
// The first state narrowed to the formula's states; null when they miss it.
node_ptr explain_eval(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                      node_ptr context);
// Explains one conjunct: the right one when both would extend the path.
node_ptr explain_and(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr conjunction,
                     node_ptr context);
// Bounded forms: f until g with g at a step in inf..sup, and g over the
// steps inf..sup. Null when the first state has no such path.
node_ptr ebu_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g, int inf,
                     int sup);
node_ptr ebg_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr g, int inf, int sup);
// Raises an internal error naming `name` when the state is unreachable.
void mc_explain_debug_check_not_empty_state(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr state,
                                            const char* name);

void print_spec(OStream_ptr stream, Prop_ptr prop, int method);
// Logs "evaluating " and the property when "verbose_level" is above 0.
void mc_log_evaluating(KorvuEnv_ptr env, Prop_ptr prop);
// Prints the counterexample header, registers the trace, prints it with the
// default plugin and records its number in the property.
void mc_show_counterexample(KorvuEnv_ptr env, Prop_ptr prop, Trace_ptr trace);
void Mc_CheckCTLSpec(KorvuEnv_ptr env, Prop_ptr prop);

#endif
