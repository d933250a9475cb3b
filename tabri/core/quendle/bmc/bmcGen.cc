/*
 * Builds each formula by conjoining timed copies of Init, Invar and Trans taken from the model
 * with copies of the property that at() places at a given time. Small helpers carry the shared
 * pieces: one extends a path by a state, one compares two times, one compares a time with all
 * earlier ones. Increments that mention the property do so at k-1 only, so its truth at 0 .. k-1
 * builds up in the caller's solver as the bounds are asserted in order. They leave out the negated
 * property, which the caller adds itself so that it can be withdrawn. Lists of state variables
 * fetched from the model are destroyed here before the return.
 */
#include "tabri/core/quendle/bmc/bmcGen.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/bmcTableauLTLformula.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"

namespace {

ExprMgr_ptr exprs_of(BroxEnc_ptr enc) {
  return wff_env_expr_mgr(brox_enc_env(enc));
}

node_ptr at(BroxEnc_ptr enc, node_ptr e, int t) {
  return BroxBmc_untimed_expr_to_time(exprs_of(enc), e, t);
}

// Init0 & Invar(0).
node_ptr init_and_invar(BroxEnc_ptr enc, SexpFsm_ptr fsm) {
  return ExprMgr_and(exprs_of(enc), BroxBmc_Model_GetInit0(enc, fsm),
                     BroxBmc_Model_GetInvarAtTime(enc, fsm, 0));
}

// Trans(k-1) & Invar(k).
node_ptr transition_into(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k) {
  // Needs k >= 1, since the transition starts at k-1; the callers treat 0 apart. Only the
  // invariant at k is added, so the one at k-1 must come from an earlier increment or from the
  // caller.
  return ExprMgr_and(exprs_of(enc), BroxBmc_Model_GetTransAtTime(enc, fsm, k - 1),
                     BroxBmc_Model_GetInvarAtTime(enc, fsm, k));
}

// Some state variable differs between the times k and i.
node_ptr diff(BroxEnc_ptr enc, SexpFsm_ptr fsm, NodeList_ptr vars, int k, int i) {
  ExprMgr_ptr mgr = exprs_of(enc);
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  // FALSE is the neutral start of the disjunction. In a machine without state variables it is also
  // the result: no two times differ, and uniq is FALSE for every k >= 1.
  node_ptr res = ExprMgr_false(mgr);
  for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    // XOR is inequality on booleans and fits a BIT node; other variables may hold any type and
    // take NOTEQUAL.
    const int kind = node_get_type(v) == BIT ? XOR : NOTEQUAL;
    res = ExprMgr_or(mgr, res,
                     ExprMgr_resolve(mgr, st, kind, ExprMgr_attime(mgr, v, k, st),
                                     ExprMgr_attime(mgr, v, i, st)));
  }
  return res;
}

// For k = 3 this is diff(3,0) & diff(3,1) & diff(3,2). Pairs of earlier times, such as 2 and 1,
// are not covered: all states are pairwise distinct only where the results for each smaller k are
// asserted too.
node_ptr uniq(BroxEnc_ptr enc, SexpFsm_ptr fsm, NodeList_ptr vars, int k) {
  ExprMgr_ptr mgr = exprs_of(enc);
  node_ptr res = ExprMgr_true(mgr);
  for (int i = 0; i < k; ++i) res = ExprMgr_and(mgr, res, diff(enc, fsm, vars, k, i));
  return res;
}

}  // namespace

node_ptr BroxBmc_Gen_InvarBaseStep(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop) {
  return ExprMgr_implies(exprs_of(enc), init_and_invar(enc, fsm), at(enc, prop, 0));
}

// The path has no initial condition, so the state at 0 may be unreachable. The implication can
// therefore fail for a property that does hold in the model.
node_ptr BroxBmc_Gen_InvarInductStep(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop) {
  ExprMgr_ptr mgr = exprs_of(enc);
  return ExprMgr_implies(
      mgr, ExprMgr_and(mgr, BroxBmc_Model_GetPathNoInit(enc, fsm, 1), at(enc, prop, 0)),
      at(enc, prop, 1));
}

// Unsatisfiable means that both halves are valid and the property is inductive. A solution may
// break either half, so it is not by itself a counterexample.
node_ptr BroxBmc_Gen_InvarProblem(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop) {
  ExprMgr_ptr mgr = exprs_of(enc);
  return ExprMgr_not(mgr, ExprMgr_and(mgr, BroxBmc_Gen_InvarBaseStep(enc, fsm, prop),
                                      BroxBmc_Gen_InvarInductStep(enc, fsm, prop)));
}

void BroxBmc_Gen_InvarProblem_EenSorensson(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr prop, int k,
                                           node_ptr* base, node_ptr* step, node_ptr* extra) {
  ExprMgr_ptr mgr = exprs_of(enc);
  node_ptr path = BroxBmc_Model_GetPathNoInit(enc, fsm, k);
  node_ptr more = nullptr;
  // Taken before the loop adds the property to path, so the extra problem never mentions the
  // property.
  if (extra != nullptr) more = ExprMgr_and(mgr, BroxBmc_Model_GetInit0(enc, fsm), path);
  for (int i = 0; i < k; ++i) {
    path = ExprMgr_and(mgr, path, at(enc, prop, i));
    if (extra != nullptr) {
      // Times 1 .. k must not be initial again: a path that returns to an initial state could be
      // cut to a shorter one starting there.
      more = ExprMgr_and(mgr, more, ExprMgr_not(mgr, BroxBmc_Model_GetInitI(enc, fsm, i + 1)));
    }
  }
  node_ptr violated = ExprMgr_and(mgr, path, ExprMgr_not(mgr, at(enc, prop, k)));
  NodeList_ptr vars = Brox_Bmc_Model_GetStateVars(enc, fsm);
  node_ptr distinct = ExprMgr_true(mgr);
  // Compares the times 0 .. k-1 with each other and leaves k out. For k = 3 the pairs are (1,0),
  // (2,0) and (2,1); for k of 0 or 1 there are none and distinct stays TRUE.
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < i; ++j) distinct = ExprMgr_and(mgr, distinct, diff(enc, fsm, vars, i, j));
  }
  NodeList_destroy(vars);
  *base = ExprMgr_and(mgr, BroxBmc_Model_GetInit0(enc, fsm), violated);
  *step = ExprMgr_and(mgr, violated, distinct);
  if (extra != nullptr) *extra = ExprMgr_and(mgr, more, distinct);
}

// Needs first <= last: the violation at first is added without a test, and the path ends at last.
// With first = 2 and last = 4 the property holds at 0 and 1 and fails at 2, 3 or 4.
node_ptr Brox_Bmc_Gen_InvarProblem_Falsification(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop,
                                                 int first, int last) {
  ExprMgr_ptr mgr = exprs_of(enc);
  node_ptr kept = BroxBmc_Model_GetPathWithInit(enc, fsm, last);
  for (int t = 0; t < first; ++t) kept = ExprMgr_and(mgr, kept, at(enc, prop, t));
  node_ptr violated = ExprMgr_not(mgr, at(enc, prop, first));
  for (int t = first + 1; t <= last; ++t) {
    violated = ExprMgr_or(mgr, violated, ExprMgr_not(mgr, at(enc, prop, t)));
  }
  return ExprMgr_and(mgr, kept, violated);
}

node_ptr Brox_Bmc_Gen_LtlProblem(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr f, int k, int l) {
  return ExprMgr_and(exprs_of(enc), Brox_Bmc_Gen_LtlProblem_nopath(fsm, enc, f, k, l),
                     BroxBmc_Model_GetPathWithInit(enc, fsm, k));
}

node_ptr Brox_Bmc_Gen_LtlProblem_nopath(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr f, int k,
                                        int l) {
  return BroxBmc_Tableau_GetLtlTableau(fsm, enc, f, k, l);
}

node_ptr BroxBmc_Gen_FP(SexpFsm_ptr fsm, BroxEnc_ptr enc, int k, node_ptr* out) {
  ExprMgr_ptr mgr = exprs_of(enc);
  NodeList_ptr vars = Brox_Bmc_Model_GetStateVars(enc, fsm);
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  node_ptr loops = ExprMgr_false(mgr);
  for (int i = 0; i < k; ++i) {
    // Fairness and loop condition share one disjunct, so the loop that closes at i is the same one
    // that meets the justice constraints. For k = 2 the choices are i = 0 and i = 1.
    loops = ExprMgr_or(mgr, loops,
                       ExprMgr_and(mgr, BroxBmc_Model_GetFairness(enc, fsm, k, i),
                                   BroxBmc_GetLoopCondition(st, vars, k, i)));
  }
  NodeList_destroy(vars);
  node_ptr res = ExprMgr_and(mgr, BroxBmc_Model_GetPathWithInit(enc, fsm, k), loops);
  if (out != nullptr) *out = res;
  return res;
}

// Extends the path without assuming the property, which suits times whose property is still in
// question. The invariant at k-1 is repeated, so the increment of 1 constrains time 0 as well.
node_ptr Brox_Bmc_Gen_unrolling_fragment(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k) {
  if (k == 0) return BroxBmc_Model_GetInit0(enc, fsm);
  return ExprMgr_and(exprs_of(enc), BroxBmc_Model_GetInvarAtTime(enc, fsm, k - 1),
                     transition_into(enc, fsm, k));
}

node_ptr Brox_Bmc_Gen_InvarProblem_Falsification_incremental(BroxEnc_ptr enc, SexpFsm_ptr fsm,
                                                             node_ptr prop, int k) {
  if (k == 0) return BroxBmc_Model_GetInit0(enc, fsm);
  // The property is assumed at k-1, not at k: the caller still has to ask about k, and asserting
  // it here would make that query unsatisfiable.
  return ExprMgr_and(exprs_of(enc), transition_into(enc, fsm, k), at(enc, prop, k - 1));
}

node_ptr Brox_Bmc_Gen_InvarProblem_Dual_base(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop,
                                             int k) {
  return Brox_Bmc_Gen_InvarProblem_Falsification_incremental(enc, fsm, prop, k);
}

// Has no initial condition, because the induction step must start from any state. Uniqueness is
// part of the increment, so asserting bounds 0 .. k makes all k+1 states pairwise distinct.
node_ptr Brox_Bmc_Gen_InvarProblem_Dual_step(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop,
                                             int k) {
  ExprMgr_ptr mgr = exprs_of(enc);
  NodeList_ptr vars = Brox_Bmc_Model_GetStateVars(enc, fsm);
  node_ptr res;
  if (k == 0) {
    res = ExprMgr_and(mgr, BroxBmc_Model_GetInvarAtTime(enc, fsm, 0), uniq(enc, fsm, vars, 0));
  } else {
    res = ExprMgr_and(mgr, ExprMgr_and(mgr, transition_into(enc, fsm, k), at(enc, prop, k - 1)),
                      uniq(enc, fsm, vars, k));
  }
  NodeList_destroy(vars);
  return res;
}

node_ptr Brox_Bmc_Gen_InvarProblem_Zigzag_common(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop,
                                                 int k) {
  // Time 0 gets the invariant but not INIT, so that one set of assertions can serve both the base
  // query, which adds INIT for itself, and the step query.
  if (k <= 0) return BroxBmc_Model_GetInvarAtTime(enc, fsm, 0);
  ExprMgr_ptr mgr = exprs_of(enc);
  return ExprMgr_and(mgr, BroxBmc_Model_GetInvarAtTime(enc, fsm, k - 1),
                     ExprMgr_and(mgr, transition_into(enc, fsm, k), at(enc, prop, k - 1)));
}

node_ptr Brox_Bmc_Gen_InvarProblem_Zigzag_uniqueness(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k) {
  NodeList_ptr vars = Brox_Bmc_Model_GetStateVars(enc, fsm);
  node_ptr res = uniq(enc, fsm, vars, k);
  NodeList_destroy(vars);
  return res;
}

node_ptr Brox_Bmc_Gen_InvarProblem_Zigzag_base_init(BroxEnc_ptr enc, SexpFsm_ptr fsm) {
  return at(enc, SexpFsm_get_init(fsm), 0);
}

// Extends the path only; no property is assumed at earlier times.
node_ptr Brox_Bmc_Gen_LtlProblem_unrolling_step(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k) {
  if (k == 0) return BroxBmc_Model_GetInit0(enc, fsm);
  return transition_into(enc, fsm, k);
}
