/*
 * Builds the model side of bounded model checking as timed expressions. Untimed conditions are
 * taken from the machine, joined with the masks that shut out bit codes without a value, and then
 * placed at a time step by the shift helpers. A path is one untimed step formula repeated at
 * successive times, with the initial condition added at time 0. Fairness and loop conditions are
 * built apart, for the caller to conjoin. The functions share no state, so they can be called in
 * any order.
 */
#include "tabri/core/quendle/bmc/bmcModel.h"

#include <vector>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbCache.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"

namespace {

ExprMgr_ptr exprs_of(BroxEnc_ptr enc) {
  return wff_env_expr_mgr(brox_enc_env(enc));
}

// Null counts as constant too, so the shift functions hand it back instead of wrapping it in a
// time or next node.
bool is_constant(node_ptr e) {
  return e == nullptr || node_get_type(e) == TRUE || node_get_type(e) == FALSE;
}

// Picks the variables whose bit codes may outnumber their values: five values need three bits, and
// three of the eight codes then stand for nothing. Unbounded and array types are ruled out first,
// so the boolean encoder is asked only about the rest.
bool is_masked(SymbTable_ptr st, BoolEnc_ptr bool_enc, node_ptr var) {
  SymbType_ptr type = SymbTable_get_var_type(st, var);
  return !SymbType_is_infinite_precision(type) && !SymbType_is_intarray(type) &&
         !SymbType_is_wordarray(type) && BoolEnc_is_var_scalar(bool_enc, var);
}

std::vector<node_ptr> symbols(SymbTable_ptr st, uint32_t mask) {
  std::vector<node_ptr> res;
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, mask); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    res.push_back(SymbTable_iter_get_symbol(st, &iter));
  }
  return res;
}

// I & (M0 & V).
node_ptr init_with_invar(BroxEnc_ptr enc, SexpFsm_ptr fsm) {
  ExprMgr_ptr mgr = exprs_of(enc);
  return ExprMgr_and(mgr, SexpFsm_get_init(fsm),
                     ExprMgr_and(mgr, brox_bmc_model_generate_bitmasks_invar(enc->bool_enc, fsm),
                                 SexpFsm_get_invar(fsm)));
}

// S = ((T & V) & next(V)) & M.
node_ptr step(BroxEnc_ptr enc, SexpFsm_ptr fsm) {
  ExprMgr_ptr mgr = exprs_of(enc);
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  node_ptr masks = ExprMgr_true(mgr);
  for (node_ptr var : symbols(st, STT_VAR)) {
    if (!is_masked(st, enc->bool_enc, var)) continue;
    node_ptr mask = BoolEnc_get_var_mask(enc->bool_enc, var);
    // An input belongs to the transition and is masked at the current time only. Other variables
    // get mask & next(mask), so the last step of a path also covers the state it leads to.
    if (!SymbTable_is_symbol_input_var(st, var)) {
      mask = ExprMgr_and(mgr, mask, BroxBmc_shift_curr_to_next(mgr, mask));
    }
    masks = ExprMgr_and(mgr, masks, mask);
  }
  node_ptr invar = SexpFsm_get_invar(fsm);
  // Placed at time t, this holds the invariants at t and t + 1: steps 0 and 1 constrain states 0,
  // 1 and 2.
  return ExprMgr_and(mgr,
                     ExprMgr_and(mgr, ExprMgr_and(mgr, SexpFsm_get_trans(fsm), invar),
                                 BroxBmc_shift_curr_to_next(mgr, invar)),
                     masks);
}

}  // namespace

node_ptr BroxBmc_untimed_expr_to_time(ExprMgr_ptr mgr, node_ptr e, int t) {
  if (is_constant(e)) return e;
  return ExprMgr_attime(mgr, e, t, nullptr);
}

node_ptr BroxBmc_shift_curr_to_next(ExprMgr_ptr mgr, node_ptr e) {
  if (is_constant(e)) return e;
  return ExprMgr_next(mgr, e, nullptr);
}

node_ptr BroxBmc_untimed_to_timed_and_interval(ExprMgr_ptr mgr, node_ptr e, int a, int b) {
  node_ptr res = ExprMgr_true(mgr);
  for (int t = a; t <= b; ++t) res = ExprMgr_and(mgr, res, BroxBmc_untimed_expr_to_time(mgr, e, t));
  return res;
}

// Built from b downwards, so it nests to the right: a = 1, b = 3 gives e[1] | (e[2] | (e[3] |
// FALSE)).
node_ptr BroxBmc_untimed_to_timed_or_interval(ExprMgr_ptr mgr, node_ptr e, int a, int b) {
  node_ptr res = ExprMgr_false(mgr);
  for (int t = b; t >= a; --t) res = ExprMgr_or(mgr, BroxBmc_untimed_expr_to_time(mgr, e, t), res);
  return res;
}

node_ptr brox_bmc_model_generate_bitmasks_invar(BoolEnc_ptr enc, SexpFsm_ptr fsm) {
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  auto* mgr = wff_env_expr_mgr(node_env_of(st));
  node_ptr res = ExprMgr_true(mgr);
  for (node_ptr var : symbols(st, STT_STATE_VAR | STT_FROZEN_VAR)) {
    if (is_masked(st, enc, var)) res = ExprMgr_and(mgr, res, BoolEnc_get_var_mask(enc, var));
  }
  return res;
}

node_ptr BroxBmc_Model_GetInit0(BroxEnc_ptr enc, SexpFsm_ptr fsm) {
  return BroxBmc_Model_GetInitI(enc, fsm, 0);
}

// Brings the masks and invariants at time i along with the initial condition, so a path of length
// 0 has its single state constrained too.
node_ptr BroxBmc_Model_GetInitI(BroxEnc_ptr enc, SexpFsm_ptr fsm, int i) {
  return BroxBmc_untimed_expr_to_time(exprs_of(enc), init_with_invar(enc, fsm), i);
}

node_ptr BroxBmc_Model_GetInvarAtTime(BroxEnc_ptr enc, SexpFsm_ptr fsm, int i) {
  ExprMgr_ptr mgr = exprs_of(enc);
  node_ptr invar = ExprMgr_and(mgr, brox_bmc_model_generate_bitmasks_invar(enc->bool_enc, fsm),
                               SexpFsm_get_invar(fsm));
  return BroxBmc_untimed_expr_to_time(mgr, invar, i);
}

// The bare transition relation: unlike BroxBmc_Model_GetUnrolling it carries neither invariants
// nor masks.
node_ptr BroxBmc_Model_GetTransAtTime(BroxEnc_ptr enc, SexpFsm_ptr fsm, int i) {
  return BroxBmc_untimed_expr_to_time(exprs_of(enc), SexpFsm_get_trans(fsm), i);
}

// Joins the steps j .. k-1, so j = 0, k = 2 gives S[0] & S[1]. With j = k there is no step and the
// result is TRUE, which leaves even state k unconstrained.
node_ptr BroxBmc_Model_GetUnrolling(BroxEnc_ptr enc, SexpFsm_ptr fsm, int j, int k) {
  return BroxBmc_untimed_to_timed_and_interval(exprs_of(enc), step(enc, fsm), j, k - 1);
}

node_ptr BroxBmc_Model_GetPathNoInit(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k) {
  return BroxBmc_Model_GetUnrolling(enc, fsm, 0, k);
}

node_ptr BroxBmc_Model_GetPathWithInit(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k) {
  return ExprMgr_and(exprs_of(enc), BroxBmc_Model_GetPathNoInit(enc, fsm, k),
                     BroxBmc_Model_GetInit0(enc, fsm));
}

// A justice constraint must hold infinitely often, which a finite path can show only by looping;
// hence FALSE when there are constraints but no loop. Time k is left out because it repeats state
// l: with k = 4, l = 2 a constraint p becomes p[2] | p[3]. l is used as a plain time, so it must
// be one loop start.
node_ptr BroxBmc_Model_GetFairness(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k, int l) {
  ExprMgr_ptr mgr = exprs_of(enc);
  node_ptr list =
      Bmc_CheckFairnessListForPropositionalFormulae(brox_enc_env(enc), SexpFsm_get_justice(fsm));
  if (list == nullptr) return ExprMgr_true(mgr);
  if (Bmc_Utils_IsNoLoopback(l)) return ExprMgr_false(mgr);
  node_ptr res = ExprMgr_true(mgr);
  for (node_ptr p = list; p != nullptr; p = cdr(p)) {
    res = ExprMgr_and(mgr, res, BroxBmc_untimed_to_timed_or_interval(mgr, car(p), l, k - 1));
  }
  return res;
}

NodeList_ptr Brox_Bmc_Model_GetStateVars(BroxEnc_ptr, SexpFsm_ptr fsm) {
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
  NodeList_ptr res = NodeList_create();
  for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr var = NodeList_get_elem_at(vars, it);
    if (SymbTable_is_symbol_state_var(st, var)) NodeList_append(res, var);
  }
  return res;
}

// An empty list gives TRUE, so any two times then count as a loop.
node_ptr BroxBmc_GetLoopCondition(SymbTable_ptr st, NodeList_ptr vars, int i, int j) {
  auto* mgr = wff_env_expr_mgr(node_env_of(st));
  node_ptr res = ExprMgr_true(mgr);
  for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    // A BIT node is a single boolean, compared by IFF; whole variables are compared by EQUAL.
    const int kind = node_get_type(v) == BIT ? IFF : EQUAL;
    res = ExprMgr_and(mgr, res,
                      ExprMgr_resolve(mgr, st, kind, ExprMgr_attime(mgr, v, i, st),
                                      ExprMgr_attime(mgr, v, j, st)));
  }
  return res;
}
