// Services every SMT bounded-model-checking engine shares: negation normal
// form, registering the solver model as a trace, the pure-future test of
// LTL formulas and the printing of theory lemmas.
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_UTILS_H
#define TABRI_CORE_QUENDLE_BMC_BMC_UTILS_H

#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct Prop_Rewriter_TAG* Prop_Rewriter_ptr;

node_ptr brox_bmc_make_nnf(SymbTable_ptr st, node_ptr e);
// The trace manager's index of the registered trace, or -1 when the model
// gives none.
int Brox_Bmc_Utils_extract_register_trace(SexpFsm_ptr fsm, BroxEnc_ptr enc, int type,
                                          const char* desc, int k);
bool Brox_Bmc_Utils_is_pure_future(node_ptr e);
// lemmas: a CONS list of timed expressions.
void brox_bmc_print_theory_lemmas(SymbTable_ptr st, node_ptr lemmas, int max_timespan);
Prop_ptr brox_bmc_rewrite_ltl_prop(KorvuEnv_ptr env, Prop_Rewriter_ptr rewriter, int flag);

// Runs check on each property of the list in order; the first non-zero
// answer stops the run and is the result.
template <typename Check>
int brox_bmc_check_each_prop(NodeList_ptr props, Check&& check) {
  NODE_LIST_FOREACH(props, it) {
    const int res = check(reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it)));
    if (res != 0) return res;
  }
  return 0;
}

#endif
