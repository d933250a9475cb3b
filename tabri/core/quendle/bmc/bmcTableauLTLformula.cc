/*
 * Translates a pure-future LTL formula, for a path of bound k and a loopback l, into a formula
 * over timed expressions. The entry point chooses between no loop, one loop and all loops, and
 * each of these conjoins the formula at time 0 with fairness and, for loops, with the condition
 * that closes the loop. The translation at a time calls one function per temporal operator, and
 * these call it back for their operands at other positions of the path. Its results are shared
 * through a memo that belongs to the environment, so encoders of the same environment profit from
 * each other's work. The constructors answer null for a formula that has no tableau here.
 */
#include "tabri/core/quendle/bmc/bmcTableauLTLformula.h"

#include <algorithm>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcTableau.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"

namespace {

KorvuEnv_ptr env_of(BroxEnc_ptr enc) {
  return brox_enc_env(enc);
}

ExprMgr_ptr tableau_exprs_of(BroxEnc_ptr enc) {
  return wff_env_expr_mgr(env_of(enc));
}

bool is_true(node_ptr e) {
  return e != nullptr && node_get_type(e) == TRUE;
}
bool is_false(node_ptr e) {
  return e != nullptr && node_get_type(e) == FALSE;
}

// Forcing the PLTL tableau rules out pure-future formulae as well, so the constructors below
// answer null for any formula while that option is set.
bool no_tableau(BroxEnc_ptr enc, node_ptr wff) {
  return !Brox_Bmc_Utils_is_pure_future(wff) ||
         opt_bmc_force_pltl_tableau(node_env_options(env_of(enc)));
}

// The memo of the encoder's environment, looked up once per encoder. The
// keys are the environment's nodes and the answers depend only on its
// symbol table, so every encoder of one environment shares it.
hash_ptr tableau_memo(BroxEnc_ptr enc) {
  if (enc->tableau_ltl_memo == nullptr) {
    enc->tableau_ltl_memo = KorvuEnv_get_handled_hash_ptr(env_of(enc), BROX_BMC_TABLEAU_LTL_MEMO);
  }
  return enc->tableau_ltl_memo;
}

// All four values belong in the key, since the same formula at the same time translates
// differently under another bound or loopback. The manager shares equal nodes, so building the key
// again finds the earlier entry.
node_ptr memo_key(BroxEnc_ptr enc, node_ptr wff, int time, int k, int l) {
  auto* nodes = node_env_node_mgr(env_of(enc));
  return NodeMgr_find_node(
      nodes, CONS, wff,
      NodeMgr_find_node(nodes, CONS, NODE_FROM_INT(time),
                        NodeMgr_find_node(nodes, CONS, NODE_FROM_INT(k), NODE_FROM_INT(l))));
}

// One input variable among the dependencies is enough, so the walk stops at the first. The set is
// released only after the walk, because the iterator reads from it.
bool reads_input(BroxEnc_ptr enc, node_ptr wff) {
  SymbTable_ptr st = brox_enc_st(enc);
  Set_t deps = Formula_GetDependencies(st, wff, nullptr);
  bool res = false;
  for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it) && !res;
       it = Set_GetNextIter(it)) {
    res = SymbTable_is_symbol_input_var(st, static_cast<node_ptr>(Set_GetMember(deps, it)));
  }
  Set_ReleaseSet(deps);
  return res;
}

// The range test relies on the comparison kinds being numbered without gaps from EQUAL to GE. AND
// and OR are absent because the translation descends into them and meets their atoms one by one.
bool is_atom_kind(int kind) {
  return kind == ARRAY || kind == NOT || (kind >= EQUAL && kind <= GE) || kind == SETIN ||
         kind == DOT || kind == BIT || kind == CAST_BOOL;
}

// The switch that ends here leaves its result unassigned, so this function must not return.
[[noreturn]] void unsupported(BroxEnc_ptr enc, node_ptr wff) {
  KorvuEnv_ptr env = env_of(enc);
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), "unsupported node: %N\n",
                         wff);
  // The formula has no tableau: the check that asked for it fails.
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// One lasso with a fixed l: the formula holds from time 0, the fairness constraints are met for
// that loop, and the states at l and k are equal.
node_ptr fairness_and_loop(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr wff, int k, int l) {
  ExprMgr_ptr mgr = tableau_exprs_of(enc);
  return ExprMgr_and(mgr,
                     ExprMgr_and(mgr, BroxBmcInt_Tableau_GetAtTime(enc, wff, 0, k, l),
                                 BroxBmc_Model_GetFairness(enc, fsm, k, l)),
                     BroxBmc_Tableau_GetLoopCondition(enc, fsm, k, l));
}

}  // namespace

node_ptr BroxBmc_Tableau_GetLtlTableau(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr wff, int k,
                                       int l) {
  // The markers for no loop and for all loops are sorted out first; any other l is passed on as a
  // single position of the path.
  if (Bmc_Utils_IsNoLoopback(l)) return BroxBmc_Tableau_GetNoLoop(enc, fsm, wff, k);
  if (!Bmc_Utils_IsAllLoopbacks(l)) return BroxBmc_Tableau_GetSingleLoop(enc, fsm, wff, k, l);
  ExprMgr_ptr mgr = tableau_exprs_of(enc);
  KorvuEnv_ptr env = env_of(enc);
  node_ptr no_loop = BroxBmc_Tableau_GetNoLoop(enc, fsm, wff, k);
  node_ptr loops;
  // A loop starts at a position in 0 .. k-1, and at bound 0 there is none.
  if (k == 0) {
    loops = ExprMgr_false(mgr);
  } else if (opt_bmc_optimized_tableau(node_env_options(env))) {
    node_ptr fairness =
        Bmc_CheckFairnessListForPropositionalFormulae(env, SexpFsm_get_justice(fsm));
    const int depth = Wff_get_depth(env, wff);
    // With no fairness constraint and no temporal operator the formula reads only the first state,
    // so a path with a loop witnesses nothing that the no-loop part does not already cover.
    if (fairness == nullptr && depth == 0) {
      loops = ExprMgr_false(mgr);
    } else if (fairness == nullptr && depth == 1) {
      loops = BroxBmc_Tableau_GetAllLoopsDepth1(enc, fsm, wff, k);
    } else {
      loops = BroxBmc_Tableau_GetAllLoops(enc, fsm, wff, k, 0);
    }
  } else {
    loops = BroxBmc_Tableau_GetAllLoops(enc, fsm, wff, k, 0);
  }
  return ExprMgr_or(mgr, no_loop, loops);
}

node_ptr BroxBmc_Tableau_GetNoLoop(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr wff, int k) {
  if (no_tableau(enc, wff)) return nullptr;
  const int none = Bmc_Utils_GetNoLoopback();
  node_ptr fairness = BroxBmc_Model_GetFairness(enc, fsm, k, none);
  // FALSE fairness settles the conjunction, so the formula is not translated at all.
  if (is_false(fairness)) return fairness;
  return ExprMgr_and(tableau_exprs_of(enc), fairness,
                     BroxBmcInt_Tableau_GetAtTime(enc, wff, 0, k, none));
}

// The loop condition uses l directly as a time, so a loopback counted back from the bound has to
// be made absolute before it gets here.
node_ptr BroxBmc_Tableau_GetSingleLoop(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr wff, int k,
                                       int l) {
  if (no_tableau(enc, wff)) return nullptr;
  ExprMgr_ptr mgr = tableau_exprs_of(enc);
  return ExprMgr_and(mgr, BroxBmc_Tableau_GetLoopCondition(enc, fsm, k, l),
                     ExprMgr_and(mgr, BroxBmcInt_Tableau_GetAtTime(enc, wff, 0, k, l),
                                 BroxBmc_Model_GetFairness(enc, fsm, k, l)));
}

// One disjunct for each loop start from first_l to k-1. With k = 3 and first_l = 0 these are l =
// 0, 1 and 2; with first_l at k or above the answer is FALSE. The disjunction stops growing once
// it is TRUE.
node_ptr BroxBmc_Tableau_GetAllLoops(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr wff, int k,
                                     int first_l) {
  if (no_tableau(enc, wff)) return nullptr;
  ExprMgr_ptr mgr = tableau_exprs_of(enc);
  node_ptr acc = ExprMgr_false(mgr);
  for (int l = first_l; l < k && !is_true(acc); ++l) {
    acc = ExprMgr_or(mgr, acc, fairness_and_loop(enc, fsm, wff, k, l));
  }
  return acc;
}

// Translates the formula once instead of once per loop start. Seen from time 0, a loop operator
// visits the positions from min(0, l) = 0 to k-1 whatever l is, so the translation with l = 0
// serves all loops, and only the loop conditions are joined by a disjunction. This holds for one
// level of temporal operators; an inner operator starts at later times, where l does matter.
node_ptr BroxBmc_Tableau_GetAllLoopsDepth1(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr wff, int k) {
  if (no_tableau(enc, wff)) return nullptr;
  ExprMgr_ptr mgr = tableau_exprs_of(enc);
  node_ptr loops = ExprMgr_false(mgr);
  for (int i = 0; i < k; ++i) {
    loops = ExprMgr_or(mgr, BroxBmc_Tableau_GetLoopCondition(enc, fsm, k, i), loops);
  }
  switch (node_get_type(wff)) {
    case ARRAY:
    case TRUE:
    case FALSE:
    case DOT:
    case BIT:
      ErrorMgr_internal_error(node_env_error_mgr(env_of(enc)),
                              "Unexpected formula with depth zero had been found.\n");
    case U:
    case F:
      // The no-loop tableau already looks for these witnesses at every position 0 .. k, so loops
      // add nothing.
      return ExprMgr_false(mgr);
    case X:
      // At bound 0 the only state is its own successor, so the operand is read at time 0. The
      // entry point answers bound 0 before it comes here, so this serves direct calls.
      if (k == 0) return fairness_and_loop(enc, fsm, car(wff), 0, 0);
      return ExprMgr_false(mgr);
    // A release holds either because p occurs in time, which the no-loop part finds on the finite
    // path, or because q holds for ever. Only the second needs a loop, so q under G is translated
    // in place of the whole formula.
    case V: {
      auto* nodes = node_env_node_mgr(env_of(enc));
      node_ptr globally = NodeMgr_find_node(nodes, G, cdr(wff), nullptr);
      return ExprMgr_and(mgr, loops, BroxBmcInt_Tableau_GetAtTime(enc, globally, 0, k, 0));
    }
    default:
      return ExprMgr_and(mgr, loops, BroxBmcInt_Tableau_GetAtTime(enc, wff, 0, k, 0));
  }
}

// Equates the state at l with the state at k, variable by variable: with l = 1 and k = 3 a
// variable v gives v at 1 equal to v at 3. Without variables to compare the condition is TRUE. The
// list of variables is owned here and destroyed at the end.
node_ptr BroxBmc_Tableau_GetLoopCondition(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k, int l) {
  ExprMgr_ptr mgr = tableau_exprs_of(enc);
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  NodeList_ptr vars = Brox_Bmc_Model_GetStateVars(enc, fsm);
  node_ptr res = ExprMgr_true(mgr);
  for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    // A frozen variable keeps one value along the whole path, so its equation would say nothing.
    if (SymbTable_is_symbol_frozen_var(st, v)) continue;
    node_ptr at_l = BroxBmc_untimed_expr_to_time(mgr, v, l);
    node_ptr at_k = BroxBmc_untimed_expr_to_time(mgr, v, k);
    res = ExprMgr_and(mgr, res,
                      SymbTable_is_symbol_bool_var(st, v) ? ExprMgr_iff(mgr, at_l, at_k)
                                                          : ExprMgr_equal(mgr, at_l, at_k, st));
  }
  NodeList_destroy(vars);
  return res;
}

// Looks the request up in the memo and otherwise builds it from the operands at this or other
// times. Nested temporal operators ask for the same operand at the same position again and again,
// and without the memo each request would repeat the whole subtree.
node_ptr BroxBmcInt_Tableau_GetAtTime(BroxEnc_ptr enc, node_ptr wff, int time, int k, int l) {
  hash_ptr memo = tableau_memo(enc);
  node_ptr key = memo_key(enc, wff, time, k, l);
  node_ptr hit = static_cast<node_ptr>(find_assoc(memo, key));
  if (hit != nullptr) return hit;
  ExprMgr_ptr mgr = tableau_exprs_of(enc);
  const int kind = node_get_type(wff);
  // At the end of a path without successor the inputs have no value: such
  // an atom and its negation are both false there. The answer depends on
  // the model, so it is not kept.
  if (time == k && is_atom_kind(kind) && reads_input(enc, wff)) return ExprMgr_false(mgr);
  node_ptr res;
  switch (kind) {
    case TRUE:
    case FALSE:
      // Constants mean the same at every time, so they need neither timing nor an entry in the
      // memo.
      return wff;
    case ARRAY:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
    case DOT:
    case BIT:
    case CAST_BOOL:
      return BroxBmc_untimed_expr_to_time(mgr, wff, time);
    case AND:
      res = ExprMgr_and(mgr, BroxBmcInt_Tableau_GetAtTime(enc, car(wff), time, k, l),
                        BroxBmcInt_Tableau_GetAtTime(enc, cdr(wff), time, k, l));
      break;
    case OR:
      res = ExprMgr_or(mgr, BroxBmcInt_Tableau_GetAtTime(enc, car(wff), time, k, l),
                       BroxBmcInt_Tableau_GetAtTime(enc, cdr(wff), time, k, l));
      break;
    case IFF:
      res = ExprMgr_iff(mgr, BroxBmcInt_Tableau_GetAtTime(enc, car(wff), time, k, l),
                        BroxBmcInt_Tableau_GetAtTime(enc, cdr(wff), time, k, l));
      break;
    case NOT:
      res = ExprMgr_not(mgr, BroxBmcInt_Tableau_GetAtTime(enc, car(wff), time, k, l));
      break;
    case X:
      res = brox_bmc_tableauGetNextAtTime(enc, car(wff), time, k, l);
      break;
    case G:
      res = brox_bmc_tableauGetGloballyAtTime(enc, car(wff), time, k, l);
      break;
    case F:
      res = brox_bmc_tableauGetEventuallyAtTime(enc, car(wff), time, k, l);
      break;
    case U:
      res = brox_bmc_tableauGetUntilAtTime(enc, car(wff), cdr(wff), time, k, l);
      break;
    case V:
      res = brox_bmc_tableauGetReleasesAtTime(enc, car(wff), cdr(wff), time, k, l);
      break;
    default:
      bmc_tableau_check_ltl_kind(node_env_error_mgr(env_of(enc)), kind, "");
      unsupported(enc, wff);
  }
  insert_assoc(memo, key, res);
  return res;
}

node_ptr brox_bmc_tableauGetNextAtTime(BroxEnc_ptr enc, node_ptr p, int time, int k, int l) {
  const int succ = Bmc_Utils_GetSuccTime(time, k, l);
  // The path ends here and has no loop, so no next state can witness the operand.
  if (Bmc_Utils_IsNoLoopback(succ)) return ExprMgr_false(tableau_exprs_of(enc));
  return BroxBmcInt_Tableau_GetAtTime(enc, p, succ, k, l);
}

// A finite path without a loop cannot show that p holds for ever, hence FALSE. With a loop the
// positions run from min(time, l) to k-1, as position k repeats l. For k = 4, l = 1 and time = 2
// the path goes on 2, 3, 1, 2 and so on, so p is required at 3, 2 and 1. A single FALSE settles
// the result.
node_ptr brox_bmc_tableauGetGloballyAtTime(BroxEnc_ptr enc, node_ptr p, int time, int k, int l) {
  ExprMgr_ptr mgr = tableau_exprs_of(enc);
  if (Bmc_Utils_IsNoLoopback(l)) return ExprMgr_false(mgr);
  node_ptr acc = ExprMgr_true(mgr);
  for (int i = k - 1; i >= std::min(time, l); --i) {
    node_ptr e = BroxBmcInt_Tableau_GetAtTime(enc, p, i, k, l);
    if (is_false(e)) return e;
    acc = ExprMgr_and(mgr, e, acc);
  }
  return acc;
}

// Without a loop p may occur anywhere from time to k, the last state included; with a loop,
// anywhere from min(time, l) to k-1. For k = 4 and time = 2 that is 4, 3, 2 without a loop and 3,
// 2, 1 with l = 1. A single TRUE settles the result.
node_ptr brox_bmc_tableauGetEventuallyAtTime(BroxEnc_ptr enc, node_ptr p, int time, int k, int l) {
  ExprMgr_ptr mgr = tableau_exprs_of(enc);
  const bool loop = !Bmc_Utils_IsNoLoopback(l);
  const int from = loop ? k - 1 : k;
  const int to = loop ? std::min(time, l) : time;
  node_ptr acc = ExprMgr_false(mgr);
  for (int i = from; i >= to; --i) {
    node_ptr e = BroxBmcInt_Tableau_GetAtTime(enc, p, i, k, l);
    if (is_true(e)) return e;
    acc = ExprMgr_or(mgr, e, acc);
  }
  return acc;
}

node_ptr brox_bmc_tableauGetUntilAtTime(BroxEnc_ptr enc, node_ptr p, node_ptr q, int time, int k,
                                        int l) {
  // The number of distinct positions reachable from time. For k = 4 and time = 2 it is 4 - 2 + 1 =
  // 3 without a loop, and with l = 1 it is 4 - 1 = 3, the positions 2 and 3 and then 1.
  const int n = Bmc_Utils_IsNoLoopback(l) ? k - time + 1 : k - std::min(time, l);
  return brox_bmc_tableauGetUntilAtTime_aux(enc, p, q, time, k, l, n);
}

node_ptr brox_bmc_tableauGetReleasesAtTime(BroxEnc_ptr enc, node_ptr p, node_ptr q, int time, int k,
                                           int l) {
  const int n = Bmc_Utils_IsNoLoopback(l) ? k - time + 1 : k - std::min(time, l);
  return brox_bmc_tableauGetReleasesAtTime_aux(enc, p, q, time, k, l, n);
}

// Built from the last position back, so that a bound of any size costs no
// stack; the positions are translated in the order of the nested form (q at
// every position first, then p from the end back).
node_ptr brox_bmc_tableauGetUntilAtTime_aux(BroxEnc_ptr enc, node_ptr p, node_ptr q, int time,
                                            int k, int l, int n) {
  ExprMgr_ptr mgr = tableau_exprs_of(enc);
  const std::vector<int> times = Bmc_Utils_GetPathTimes(time, k, l, n);
  std::vector<node_ptr> q_at(times.size());
  for (size_t j = 0; j < times.size(); ++j) {
    q_at[j] = BroxBmcInt_Tableau_GetAtTime(enc, q, times[j], k, l);
  }
  // At the last position only q counts, because an until whose q never comes is false. Three
  // positions give q0 | (p0 & (q1 | (p1 & q2))). The list of times must not be empty here, so n
  // has to be at least 1.
  node_ptr acc = q_at.back();
  // The test compares before it decrements, so the unsigned index runs from the last position but
  // one down to 0, and the body is skipped when there is a single position.
  for (size_t j = times.size() - 1; j-- > 0;) {
    node_ptr p_now = BroxBmcInt_Tableau_GetAtTime(enc, p, times[j], k, l);
    acc = ExprMgr_or(mgr, q_at[j], ExprMgr_and(mgr, p_now, acc));
  }
  return acc;
}

// Built from the last position back like until; p and q are translated at
// each position in turn, as the nested form did.
node_ptr brox_bmc_tableauGetReleasesAtTime_aux(BroxEnc_ptr enc, node_ptr p, node_ptr q, int time,
                                               int k, int l, int n) {
  ExprMgr_ptr mgr = tableau_exprs_of(enc);
  const std::vector<int> times = Bmc_Utils_GetPathTimes(time, k, l, n);
  std::vector<node_ptr> p_at(times.size());
  std::vector<node_ptr> q_at(times.size());
  for (size_t j = 0; j < times.size(); ++j) {
    p_at[j] = BroxBmcInt_Tableau_GetAtTime(enc, p, times[j], k, l);
    q_at[j] = BroxBmcInt_Tableau_GetAtTime(enc, q, times[j], k, l);
  }
  // With a loop, q at every position means q for ever, so the last position needs q alone. Without
  // one nothing is known after the end, so p must release there at the latest.
  node_ptr acc =
      Bmc_Utils_IsNoLoopback(l) ? ExprMgr_and(mgr, p_at.back(), q_at.back()) : q_at.back();
  for (size_t j = times.size() - 1; j-- > 0;) {
    // Position by position q must hold, and either p releases it now or the rest of the path goes
    // on: q0 & (p0 | (q1 & (p1 | last))).
    acc = ExprMgr_and(mgr, q_at[j], ExprMgr_or(mgr, p_at[j], acc));
  }
  return acc;
}

// Does nothing when the environment has no memo table yet. Otherwise the entries go and the table
// can be filled again.
void brox_bmc_quit_tableau_memoization(KorvuEnv_ptr env) {
  // The table itself stays until the environment goes: encoders still
  // alive hold it.
  if (!KorvuEnv_has_value(env, BROX_BMC_TABLEAU_LTL_MEMO)) return;
  clear_assoc(static_cast<hash_ptr>(KorvuEnv_get_value(env, BROX_BMC_TABLEAU_LTL_MEMO)));
}
