// The k-invariant constraints of one step of the incremental SBMC
// encoding: the translation of every subformula inc_formula_at the step, from its
// operands now, from itself one step later (future operators) or one step
// earlier and inc_formula_at the end state (past operators).
#include <algorithm>
#include <utility>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc_private.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"

namespace {

ExprMgr_ptr inc_formula_exprs_of(BroxEnc_ptr enc) {
  return wff_env_expr_mgr(brox_enc_env(enc));
}

node_ptr inc_formula_at(BroxEnc_ptr enc, node_ptr e, int t) {
  return BroxBmc_untimed_expr_to_time(inc_formula_exprs_of(enc), e, t);
}

}  // namespace

BroxSbmcConstraints brox_sbmc_unroll_invariant_f(BroxEnc_ptr enc, node_ptr formula, int i,
                                                 hash_ptr map, node_ptr InLoop_i, node_ptr l_i,
                                                 node_ptr LastState_i, node_ptr LoopExists,
                                                 bool optional) {
  // The builder gets both the step and its time index: step 0 arrives as 0 and 2.
  BroxSbmcTableau tableau{enc, inc_formula_exprs_of(enc), map, {}};
  sbmc_unroll_invariant_f_constraints(
      tableau, brox_sbmc_subformulas(formula), static_cast<unsigned>(i),
      static_cast<unsigned>(brox_sbmc_real_k(i)), InLoop_i, l_i, LastState_i, LoopExists, optional);
  return std::move(tableau.res);
}

// Takes neither LastState_i nor LoopExists, unlike the future half; the two halves share InLoop_i
// and l_i, which brox_sbmc_unroll_invariant looks up for both.
BroxSbmcConstraints brox_sbmc_unroll_invariant_p(BroxEnc_ptr enc, node_ptr formula, int i,
                                                 hash_ptr map, node_ptr InLoop_i, node_ptr l_i,
                                                 bool optional) {
  BroxSbmcTableau tableau{enc, inc_formula_exprs_of(enc), map, {}};
  sbmc_unroll_invariant_p_constraints(
      tableau, brox_sbmc_subformulas(formula), static_cast<unsigned>(i),
      static_cast<unsigned>(brox_sbmc_real_k(i)), InLoop_i, l_i, optional);
  return std::move(tableau.res);
}

// Runs both halves for the steps after previous_k up to k, so a caller that asserts the result for
// good gets no step twice. The InLoop vector must already reach k, since at() throws on a missing
// entry.
BroxSbmcConstraints brox_sbmc_unroll_invariant(BroxEnc_ptr enc, node_ptr formula, int previous_k,
                                               int k, brox_sbmc_state_vars* record,
                                               const std::vector<node_ptr>& in_loop, hash_ptr map,
                                               node_ptr LoopExists, bool optional) {
  BroxSbmcConstraints res;
  // The clamp turns a start value such as -1000 into step 0. With previous_k = 2 and k = 4 the
  // loop covers steps 3 and 4; with previous_k at or above k the result is empty.
  for (int i = std::max(previous_k + 1, 0); i <= k; ++i) {
    const int ti = brox_sbmc_real_k(i);
    // The record holds the untimed variables; their copies are taken at the step's own time index,
    // so step 3 uses index 5.
    node_ptr l_i = inc_formula_at(enc, record->l_var, ti);
    node_ptr last = inc_formula_at(enc, record->LastState_var, ti);
    BroxSbmcConstraints future = brox_sbmc_unroll_invariant_f(enc, formula, i, map, in_loop.at(i),
                                                              l_i, last, LoopExists, optional);
    BroxSbmcConstraints past =
        brox_sbmc_unroll_invariant_p(enc, formula, i, map, in_loop.at(i), l_i, optional);
    // Within a step the future constraints stand before the past ones, and steps stay in
    // increasing order, as the list order is the order of assertion.
    res.insert(res.end(), future.begin(), future.end());
    res.insert(res.end(), past.begin(), past.end());
  }
  return res;
}
