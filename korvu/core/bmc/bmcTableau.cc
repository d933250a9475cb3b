/*
 * Turns an LTL formula into a BE over the timed variables of a path of bound k. at_time and
 * compute call each other down the formula: at_time answers leaves directly and looks up
 * everything else in a memo, while compute expands one operator into its operands at other
 * positions. The entry points with a BeFsm read the formula at position 0 and add loop conditions
 * and fairness where the chosen loopback asks for them. A formula with past operators, or one
 * forced by the option, goes to the PLTL tableau instead, which keeps its results in the same memo
 * under the same keys.
 */
#include "korvu/core/bmc/bmcTableau.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/wff.h"

namespace {

// What the recursion needs at each step, gathered once per entry call and passed down by
// reference. The pointers are borrowed, and memo outlives the call because it is obtained through
// the symbol table.
struct Ctx {
  BeEnc_ptr enc;
  Be_Manager_ptr be;
  KorvuEnv_ptr env;
  ErrorMgr_ptr errmgr;
  hash_ptr memo;
};

// The environment is not a parameter of the tableau functions, so it is reached from the encoding
// through its symbol table.
Ctx ctx_of(BeEnc_ptr enc) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  return Ctx{enc, BeEnc_get_be_manager(enc), env, node_env_error_mgr(env),
             Bmc_Tableau_get_handled_hash(st, "btlh")};
}

[[noreturn]] void invalid_code(const char* fn) {
  fprintf(stderr, "%s:%d:%s: reached invalid code", __FILE__, __LINE__, fn);
  exit(4);
}

// 2 pure future, 1 not; memoised per call.
bool is_pure_future(node_ptr f, std::unordered_map<node_ptr, int>& memo) {
  // A missing operand counts as pure, so it never decides the answer for its parent.
  if (f == nullptr) return true;
  auto it = memo.find(f);
  if (it != memo.end()) return it->second == 2;
  bool pure;
  switch (node_get_type(f)) {
    case FALSE:
    case TRUE:
    case DOT:
    case BIT:
      pure = true;
      break;
    case S:
    case T:
    case Y:
    case Z:
    case H:
    case O:
      pure = false;
      break;
    case IFF:
    case OR:
    case AND:
    case U:
    case V:
      pure = is_pure_future(car(f), memo) && is_pure_future(cdr(f), memo);
      break;
    default:
      // Only the left operand is looked at here, which suits unary operators such as X, F, G and
      // NOT. A binary operator has to be listed in the case above, or a past operator on its right
      // side would go unnoticed.
      pure = is_pure_future(car(f), memo);
  }
  memo[f] = pure ? 2 : 1;
  return pure;
}

// One past operator anywhere in the formula is enough to choose the PLTL tableau for the whole of
// it; the option chooses it for pure future formulas too.
bool use_pltl(KorvuEnv_ptr env, node_ptr f) {
  std::unordered_map<node_ptr, int> memo;
  return !is_pure_future(f, memo) || opt_bmc_force_pltl_tableau(node_env_options(env));
}

be_ptr at_time(const Ctx& c, node_ptr f, int i, int k, int l);

// h(t0) | (g(t0) & (h(t1) | (g(t1) & ... h(tn-1)))), built from the last
// position back so that a bound of any size costs no stack. The positions
// are translated in the order the nested form has always used (every h
// first, then g from the end back), so the circuits and their numbering do
// not change.
be_ptr until(const Ctx& c, node_ptr g, node_ptr h, int i, int k, int l, int n) {
  // There must be at least one position, since the last one seeds the result. compute passes n >=
  // 1 as long as i <= k without a loop, or l < k with one.
  const std::vector<int> times = Bmc_Utils_GetPathTimes(i, k, l, n);
  std::vector<be_ptr> now(times.size());
  for (size_t j = 0; j < times.size(); ++j) now[j] = at_time(c, h, times[j], k, l);
  be_ptr acc = now.back();
  // The index is unsigned, so it is tested before it is decremented: with 4 positions the body
  // sees 2, 1, 0, and with a single position it does not run, leaving h at that position as the
  // answer.
  for (size_t j = times.size() - 1; j-- > 0;) {
    be_ptr held = at_time(c, g, times[j], k, l);
    acc = Be_Or(c.be, now[j], Be_And(c.be, held, acc));
  }
  return acc;
}

// h(t0) & (g(t0) | (h(t1) & ... last)), with last h(tn-1), and also g(tn-1)
// on a path without loop; built from the end back like until, in the order
// of the nested form.
be_ptr release(const Ctx& c, node_ptr g, node_ptr h, int i, int k, int l, int n) {
  const std::vector<int> times = Bmc_Utils_GetPathTimes(i, k, l, n);
  be_ptr acc = at_time(c, h, times.back(), k, l);
  // On a loop the positions cover everything that recurs, so h holding on all of them means h
  // forever and g is not needed. Without a loop nothing is known after the last position, so g has
  // to release h there at the latest.
  if (Bmc_Utils_IsNoLoopback(l)) acc = Be_And(c.be, at_time(c, g, times.back(), k, l), acc);
  for (size_t j = times.size() - 1; j-- > 0;) {
    be_ptr released = Be_Or(c.be, at_time(c, g, times[j], k, l), acc);
    acc = Be_And(c.be, at_time(c, h, times[j], k, l), released);
  }
  return acc;
}

// Expands the top operator of f at position i, asking at_time for each operand so that shared
// subformulas are built once. Leaves and negations do not come here, as at_time answers them
// first.
be_ptr compute(const Ctx& c, node_ptr f, int i, int k, int l) {
  const bool loop = !Bmc_Utils_IsNoLoopback(l);
  switch (node_get_type(f)) {
    case IFF:
      return Be_Iff(c.be, at_time(c, car(f), i, k, l), at_time(c, cdr(f), i, k, l));
    case OR:
      return Be_Or(c.be, at_time(c, car(f), i, k, l), at_time(c, cdr(f), i, k, l));
    case AND:
      return Be_And(c.be, at_time(c, car(f), i, k, l), at_time(c, cdr(f), i, k, l));
    case X: {
      const int s = Bmc_Utils_GetSuccTime(i, k, l);
      // The successor comes back as the no-loopback value when i is the end of a path without
      // loop. X is then false, because the path shows no next state.
      return Bmc_Utils_IsNoLoopback(s) ? Be_Falsity(c.be) : at_time(c, car(f), s, k, l);
    }
    case G: {
      // A finite path without loop cannot prove that something holds forever.
      if (!loop) return Be_Falsity(c.be);
      be_ptr acc = Be_Truth(c.be);
      // The positions reachable from i are i to k-1 plus the loop from l, hence the start at
      // min(i, l). With i=3, l=1 and k=5 they are 4, 3, 2 and 1. Position k is left out because
      // the loop condition makes it the same state as l.
      for (int j = k - 1; j >= std::min(i, l); --j) {
        be_ptr g = at_time(c, car(f), j, k, l);
        // One false position settles the conjunction, so the remaining ones are not built.
        if (Be_IsFalse(c.be, g)) return g;
        acc = Be_And(c.be, g, acc);
      }
      return acc;
    }
    case F: {
      // Without a loop position k is a state of its own and has to be tried; with one it repeats
      // l. For i=3 and k=5 this visits 5, 4, 3 without a loop, and 4 down to 1 with l=1.
      const int top = loop ? k - 1 : k;
      const int bottom = loop ? std::min(i, l) : i;
      be_ptr acc = Be_Falsity(c.be);
      for (int j = top; j >= bottom; --j) {
        be_ptr g = at_time(c, car(f), j, k, l);
        if (Be_IsTrue(c.be, g)) return g;
        acc = Be_Or(c.be, g, acc);
      }
      return acc;
    }
    case U:
    case V: {
      // The number of distinct positions seen from i. With i=3 and k=5 it is 3 without a loop (3,
      // 4, 5), and 4 with l=1 (positions 1 to 4).
      const int n = (loop ? k - std::min(i, l) - 1 : k - i) + 1;
      return node_get_type(f) == U ? until(c, car(f), cdr(f), i, k, l, n)
                                   : release(c, car(f), cdr(f), i, k, l, n);
    }
    default:
      // Checked past the memo, off the path every visit takes.
      bmc_tableau_check_ltl_kind(c.errmgr, node_get_type(f), "");
      // Reached for the kinds the check lets through, for instance a past operator, which this
      // tableau cannot translate; the process ends here.
      invalid_code(__func__);
  }
}

be_ptr at_time(const Ctx& c, node_ptr f, int i, int k, int l) {
  switch (node_get_type(f)) {
    case ARRAY:
    case DOT:
    case BIT:
    case NOT:
      // In negation normal form NOT stands directly on a variable, so it is handled as part of the
      // literal and not as an operator.
      return bmc_tableau_literal(c.enc, f, i, k);
    case TRUE:
      return Be_Truth(c.be);
    case FALSE:
      return Be_Falsity(c.be);
    default:
      break;
  }
  // Bound and loopback belong to the key because the same formula at the same position gets a
  // different BE under another k or l.
  node_ptr key = bmc_tableau_memoization_get_key(c.enc, f, i, k, l);
  be_ptr known = bmc_tableau_memoization_lookup(c.memo, key);
  // Null means not computed yet, so a result stored in the memo must never be null.
  if (known != nullptr) return known;
  be_ptr result = compute(c, f, i, k, l);
  bmc_tableau_memoization_insert(c.memo, key, result);
  return result;
}

be_ptr formula_at_0(BeFsm_ptr fsm, node_ptr f, int k, int l) {
  return BmcInt_Tableau_GetAtTime(BeFsm_get_be_encoding(fsm), f, 0, k, l);
}

KorvuEnv_ptr env_of(BeFsm_ptr fsm) {
  return ctx_of(BeFsm_get_be_encoding(fsm)).env;
}

}  // namespace

hash_ptr Bmc_Tableau_get_handled_hash(SymbTable_ptr symb_table, const char* hash_str) {
  // This is the only table name accepted; any other ends the process.
  if (strcmp(hash_str, "btlh") != 0) invalid_code(__func__);
  hash_ptr memo =
      SymbTable_get_handled_hash_ptr(symb_table, hash_str, nullptr, nullptr, nullptr, nullptr,
                                     SymbTable_clear_handled_remove_action_hash, nullptr);
  // Every step of a formula at every time, bound and loop asks the memo
  // first: chains of one entry on average instead of up to five keep that
  // lookup to about one miss. Nothing walks the memo, so the order of its
  // entries does not matter.
  memo->max_density = 1;
  return memo;
}

// Builds the nested pair (wff, (time, (k, l))) with find_node, so equal parts give the same node
// and the memo can compare keys by pointer. The three numbers are stored as pointer values and
// must not be followed as nodes.
node_ptr bmc_tableau_memoization_get_key(BeEnc_ptr be_enc, node_ptr wff, int time, int k, int l) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  NodeMgr_ptr nodes = node_env_node_mgr(EnvObject_get_environment(ENV_OBJECT(st)));
  auto num = [](int n) { return reinterpret_cast<node_ptr>(static_cast<intptr_t>(n)); };
  return NodeMgr_find_node(
      nodes, CONS, wff,
      NodeMgr_find_node(nodes, CONS, num(time), NodeMgr_find_node(nodes, CONS, num(k), num(l))));
}

be_ptr bmc_tableau_memoization_lookup(hash_ptr memo, node_ptr key) {
  return reinterpret_cast<be_ptr>(find_assoc(memo, key));
}

void bmc_tableau_memoization_insert(hash_ptr memo, node_ptr key, be_ptr be) {
  insert_assoc(memo, key, reinterpret_cast<node_ptr>(be));
}

be_ptr bmc_tableau_literal(BeEnc_ptr be_enc, node_ptr wff, int time, int k) {
  Ctx c = ctx_of(be_enc);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  const bool negated = node_get_type(wff) == NOT;
  node_ptr var = negated ? car(wff) : wff;
  // A plain DOT or BIT skips these checks. Array elements and everything under a negation must be
  // declared symbols, and an array element must also be Boolean.
  if (node_get_type(var) == ARRAY || negated) {
    if (!SymbTable_is_symbol_declared(st, var)) {
      ErrorMgr_internal_error(c.errmgr, node_get_type(var) == ARRAY && !negated
                                            ? "Unexpected array node\n"
                                            : "Unexpected scalar or undefined node\n");
    }
    if (node_get_type(var) == ARRAY && !SymbTable_is_symbol_bool_var(st, var)) {
      auto streams = node_env_streams(c.env);
      FILE* err = StreamMgr_get_error_stream(streams);
      fprintf(err, "Detected scalar array variable '");
      print_node(node_env_wff_printer(c.env), err, var);
      fprintf(err, "'");
      ErrorMgr_internal_error(c.errmgr,
                              "Scalar array variable has been found where a boolean variable "
                              "had to be used instead.\nThis might be due to a bug on your "
                              "model.");
    }
  }
  // Inputs belong to the step out of a state, and no step leaves position k. This comes before the
  // negation is applied, so at k both an input and its negation are false.
  if (time == k && SymbTable_is_symbol_input_var(st, var)) return Be_Falsity(c.be);
  be_ptr v = BeEnc_name_to_timed(be_enc, var, time);
  return negated ? Be_Not(c.be, v) : v;
}

be_ptr BmcInt_Tableau_GetAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int time,
                                const int k, const int l) {
  return at_time(ctx_of(be_enc), ltl_wff, time, k, l);
}

// Says that the states at l and k are the same, by equating each current-state variable at the two
// times. For variables a and b with k=3 and l=1 it is (a1 <-> a3) & (b1 <-> b3). Inputs are not
// compared.
be_ptr Bmc_Tableau_GetLoopCondition(const BeEnc_ptr be_enc, const int k, const int l) {
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  be_ptr result = Be_Truth(be);
  for (int v = BeEnc_get_first_untimed_var_index(be_enc, BE_VAR_TYPE_CURR);
       BeEnc_is_var_index_valid(be_enc, v);
       v = BeEnc_get_next_var_index(be_enc, v, BE_VAR_TYPE_CURR)) {
    result =
        Be_And(be, result,
               Be_Iff(be, BeEnc_index_to_timed(be_enc, v, l), BeEnc_index_to_timed(be_enc, v, k)));
  }
  return result;
}

be_ptr Bmc_Tableau_GetNoLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k) {
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  be_ptr fair = Bmc_Model_GetFairness(be_fsm, k, Bmc_Utils_GetNoLoopback());
  // With fairness already false no path can qualify, so the formula is not translated at all.
  if (Be_IsFalse(be, fair)) return fair;
  if (use_pltl(env_of(be_fsm), ltl_wff)) {
    return Bmc_TableauPLTL_GetTableau(enc, ltl_wff, k, Bmc_Utils_GetNoLoopback());
  }
  return Be_And(be, fair, formula_at_0(be_fsm, ltl_wff, k, Bmc_Utils_GetNoLoopback()));
}

// The three parts are all needed: the path closes from k back to l, the loop is fair, and the
// formula holds at position 0 when read on that loop.
be_ptr Bmc_Tableau_GetSingleLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                 const int l) {
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  be_ptr cond = Bmc_Tableau_GetLoopCondition(enc, k, l);
  be_ptr fair = Bmc_Model_GetFairness(be_fsm, k, l);
  if (use_pltl(env_of(be_fsm), ltl_wff)) {
    return Be_And(be, cond, Be_And(be, fair, Bmc_TableauPLTL_GetTableau(enc, ltl_wff, k, l)));
  }
  return Be_And(be, cond, Be_And(be, formula_at_0(be_fsm, ltl_wff, k, l), fair));
}

// The disjunction of the single-loop tableaux for loopbacks l to k-1. With l=0 and k=3 it joins
// the loops to 0, 1 and 2; when l is not below k there is no loop to try and the result is false.
be_ptr Bmc_Tableau_GetAllLoops(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                               const int l) {
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  const bool pltl = use_pltl(env_of(be_fsm), ltl_wff);
  be_ptr acc = Be_Falsity(be);
  for (int j = l; j < k; ++j) {
    if (pltl) {
      be_ptr t = Be_And(be, Bmc_Tableau_GetLoopCondition(enc, k, j),
                        Be_And(be, Bmc_Model_GetFairness(be_fsm, k, j),
                               Bmc_TableauPLTL_GetTableau(enc, ltl_wff, k, j)));
      if (!Be_IsFalse(be, t)) acc = Be_Or(be, acc, t);
    } else {
      acc = Be_Or(be, acc,
                  Be_And(be,
                         Be_And(be, formula_at_0(be_fsm, ltl_wff, k, j),
                                Bmc_Model_GetFairness(be_fsm, k, j)),
                         Bmc_Tableau_GetLoopCondition(enc, k, j)));
      // Once the disjunction is true, further loops cannot change it.
      if (Be_IsTrue(be, acc)) break;
    }
  }
  return acc;
}

// A shorter form of the all-loops tableau for formulas of temporal depth one. GetLtlTableau takes
// it only when the model has no fairness list, since most branches here add no fairness, and joins
// it with the no-loop tableau, so a case that the latter already covers may answer false here.
be_ptr Bmc_Tableau_GetAllLoopsDepth1(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k) {
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  Ctx c = ctx_of(enc);
  const bool pltl = use_pltl(c.env, ltl_wff);
  // True when the path closes at any position from 0 to k-1.
  auto any_loop = [&] {
    be_ptr acc = Be_Falsity(c.be);
    for (int j = 0; j < k; ++j) acc = Be_Or(c.be, acc, Bmc_Tableau_GetLoopCondition(enc, k, j));
    return acc;
  };
  switch (node_get_type(ltl_wff)) {
    case U:
    case F:
      // A witness for U or F at depth one lies on a position of the path itself, where the no-loop
      // tableau finds it.
      return Be_Falsity(c.be);
    case V: {
      if (pltl) {
        return Be_And(c.be, any_loop(), Bmc_TableauPLTL_GetAllTimeTableau(enc, cdr(ltl_wff), k));
      }
      // The no-loop tableau covers a release by the left operand. What a loop adds is the right
      // operand holding forever, that is at each of the positions 0 to k-1.
      be_ptr acc = Be_Truth(c.be);
      for (int j = k - 1; j >= 0; --j) {
        be_ptr g = BmcInt_Tableau_GetAtTime(enc, cdr(ltl_wff), j, k, 0);
        if (Be_IsFalse(c.be, g)) return g;
        acc = Be_And(c.be, g, acc);
      }
      return Be_And(c.be, any_loop(), acc);
    }
    case X:
      if (pltl) {
        if (k >= 2) return Be_Falsity(c.be);
        return Be_And(c.be, Bmc_Tableau_GetLoopCondition(enc, k, 0),
                      Be_And(c.be, Bmc_Model_GetFairness(be_fsm, k, 0),
                             Bmc_TableauPLTL_GetTableau(enc, ltl_wff, k, 0)));
      }
      // From k=1 on, position 1 lies on the path and the no-loop tableau reads the operand there.
      // Only with k=0 does the next state depend on the loop.
      if (k > 0) return Be_Falsity(c.be);
      return Be_And(c.be, Bmc_Tableau_GetLoopCondition(enc, 0, 0),
                    Be_And(c.be, BmcInt_Tableau_GetAtTime(enc, car(ltl_wff), 0, 0, 0),
                           Bmc_Model_GetFairness(be_fsm, 0, 0)));
    case DOT:
    case BIT:
    case ARRAY:
    case NOT:
    case TRUE:
    case FALSE:
      if (!pltl) {
        ErrorMgr_internal_error(c.errmgr, "Unexpected formula with depth zero had been found.\n");
      }
      [[fallthrough]];
    default:
      if (pltl) return Be_And(c.be, any_loop(), Bmc_TableauPLTL_GetTableau(enc, ltl_wff, k, 0));
      // Read from position 0, a formula of depth one sees the same positions whatever the
      // loopback, as min(0, l) is 0. It is therefore built once with l=0 and joined with the
      // choice of loops, not rebuilt for each loop.
      return Be_And(c.be, any_loop(), BmcInt_Tableau_GetAtTime(enc, ltl_wff, 0, k, 0));
  }
}

// Chooses by the kind of loopback: one given loop, no loop, or any value left over, which stands
// for all loops together with the path without loop.
be_ptr Bmc_Tableau_GetLtlTableau(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                 const int l) {
  if (Bmc_Utils_IsSingleLoopback(l)) return Bmc_Tableau_GetSingleLoop(be_fsm, ltl_wff, k, l);
  if (Bmc_Utils_IsNoLoopback(l)) return Bmc_Tableau_GetNoLoop(be_fsm, ltl_wff, k);
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  KorvuEnv_ptr env = env_of(be_fsm);
  be_ptr loops;
  // A loop needs a loopback below k, so bound 0 has none.
  if (k == 0) {
    loops = Be_Falsity(be);
  } else if (opt_bmc_optimized_tableau(node_env_options(env)) &&
             BeFsm_get_fairness_list(be_fsm) == nullptr) {
    const int depth = Wff_get_depth(env, ltl_wff);
    // A formula without temporal operators reads position 0 only, so the no-loop tableau joined in
    // below is enough.
    if (depth == 0) {
      loops = Be_Falsity(be);
    } else if (depth == 1) {
      loops = Bmc_Tableau_GetAllLoopsDepth1(be_fsm, ltl_wff, k);
    } else {
      loops = Bmc_Tableau_GetAllLoops(be_fsm, ltl_wff, k, 0);
    }
  } else {
    loops = Bmc_Tableau_GetAllLoops(be_fsm, ltl_wff, k, 0);
  }
  return Be_Or(be, Bmc_Tableau_GetNoLoop(be_fsm, ltl_wff, k), loops);
}

// The bare formula at position 0: unlike the other entry points it adds neither the loop condition
// nor fairness, so with a loopback the result does not itself force the path to close.
be_ptr Bmc_GetTestTableau(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int k,
                          const int l) {
  if (use_pltl(ctx_of(be_enc).env, ltl_wff))
    return Bmc_TableauPLTL_GetTableau(be_enc, ltl_wff, k, l);
  return BmcInt_Tableau_GetAtTime(be_enc, ltl_wff, 0, k, l);
}

void bmc_tableau_check_ltl_kind(ErrorMgr_ptr errmgr, int kind, const char* who) {
  // The bounded untils are left to the caller's own error.
  if (kind == ATOM || (node_kind_is_ctl_unary(kind) && kind != EBU && kind != ABU))
    ErrorMgr_internal_error(errmgr, "%sUnexpected CTL operator, node type %d\n", who, kind);
  if (kind == IMPLIES) ErrorMgr_internal_error(errmgr, "'Implies' should had been nnf-ed away!\n");
}
