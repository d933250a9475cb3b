// The tableau of LTL formulas with past operators. On a lasso the loop is
// unrolled as often as the past depth of a subformula asks, so that past
// subformulas see the real history of every position they are read at.
#include <algorithm>
#include <cstdint>

#include "korvu/core/bmc/bmcTableau.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/EnvObject.h"

namespace {

// End of a range that stays open to the future. It only has to exceed every real position, since
// evaluate_on cuts it down to the path or to one round of the loop.
constexpr int64_t kInfinity = 0x7ffffffe;

struct PltlCtx {
  BeEnc_ptr enc;
  Be_Manager_ptr be;
  ErrorMgr_ptr errmgr;
  hash_ptr memo;
};

// The past depth of f: the largest number of past operators nested on one branch. O p & q gives 1
// and H (p S q) gives 2. It tells how many extra rounds of the loop must pass before the value of
// f repeats with the loop.
int tau(node_ptr f) {
  if (f == nullptr) return 0;
  switch (node_get_type(f)) {
    case TRUE:
    case FALSE:
    case DOT:
    case BIT:
    case ARRAY:
      return 0;
    default:
      break;
  }
  int depth = tau(car(f));
  switch (node_get_type(f)) {
    case IFF:
    case OR:
    case AND:
    case S:
    case U:
    case T:
    case V:
      depth = std::max(depth, tau(cdr(f)));
      break;
    default:
      break;
  }
  switch (node_get_type(f)) {
    case S:
    case T:
    case Y:
    case Z:
    case H:
    case O:
      return depth + 1;
    default:
      return depth;
  }
}

// A remainder that is never negative for p > 0: mod(-1, 3) is 2, where % alone gives -1.
int64_t mod(int64_t a, int64_t p) {
  return ((a % p) + p) % p;
}

be_ptr at_time(const PltlCtx& c, node_ptr f, int64_t i, int k, int l);

// f1 (absent for unary operators) must hold at the positions from start up
// to pos (excluded); f2 is evaluated at each position of the range.
be_ptr evaluate_on(const PltlCtx& c, node_ptr f1, node_ptr f2, int64_t start, int64_t end, int k,
                   int l, bool conjunction, int step) {
  const bool loop = !Bmc_Utils_IsNoLoopback(l);
  const int64_t p = loop ? k - l : 0;
  int64_t n_positions, pos, wrap_from = -1, wrap_to = -1;
  if (!loop) {
    // An open range ends at k. X read at k gives the single position k+1, which at_time answers
    // with false.
    n_positions = (end == kInfinity ? k - start : std::llabs(end - start)) + 1;
    pos = start;
  } else if (step > 0) {
    const int64_t tau_e = tau(f2);
    // After as many extra rounds as its past depth, f2 repeats with period p, so the positions
    // from m to t-1 stand for all later ones. With l=1, k=3 and past depth 1 the window is 3 to 4:
    // from start 0 the walk is 0, 1, 2, 3, 4, and from start 6 it is 4, then 3.
    const int64_t m = l + p * tau_e;
    const int64_t t = k + p * tau_e;
    int64_t r = end;
    if (r < start) r += ((start - r + p - 1) / p) * p;
    pos = start < t ? start : m + mod(start - m, p);
    wrap_from = t - 1;
    wrap_to = m;
    n_positions = start < m ? std::min(r, t - 1) - start + 1 : std::min(r - start + 1, p);
  } else {
    // Going back, the range is walked down to its end without folding, because each earlier
    // position is part of the history.
    n_positions = start - end + 1;
    pos = start;
  }

  // The neutral value, so that the first position decides alone.
  be_ptr acc = conjunction ? Be_Truth(c.be) : Be_Falsity(c.be);
  for (int64_t count = 0; count < n_positions; ++count) {
    be_ptr cell = at_time(c, f2, pos, k, l);
    if (f1 != nullptr) {
      int64_t n, q = start, wrap1_from = -1, wrap1_to = -1;
      if (!loop || step < 0) {
        n = std::llabs(pos - start);
      } else {
        // f1 has its own past depth and so its own window, which may differ from that of f2.
        const int64_t tau_1 = tau(f1);
        const int64_t m1 = l + p * tau_1;
        const int64_t t1 = k + p * tau_1;
        // pos may have been folded to a place before start. Adding whole periods gives back a
        // position at or after it, and so the number of steps f1 must cover: with start 6, pos 3
        // and p=2, w becomes 7, one step.
        int64_t w = pos;
        if (w < start) w += ((start - w + p - 1) / p) * p;
        q = start < t1 ? start : m1 + mod(start - m1, p);
        n = start < m1 ? std::min(w, t1) - start : std::min(p, w - start);
        wrap1_from = t1 - 1;
        wrap1_to = m1;
      }
      for (int64_t j = 0; j < n; ++j) {
        be_ptr held = at_time(c, f1, q, k, l);
        // In the conjunctive form (V, T) one f1 on the way frees f2 from holding here; in the
        // other (U, S) f1 must hold at every step on the way.
        cell = conjunction ? Be_Or(c.be, cell, held) : Be_And(c.be, cell, held);
        q = (q == wrap1_from) ? wrap1_to : q + step;
      }
    }
    acc = conjunction ? Be_And(c.be, acc, cell) : Be_Or(c.be, acc, cell);
    pos = (pos == wrap_from) ? wrap_to : pos + step;
  }
  return acc;
}

// Without a loop a release must be discharged within the path: g holding up
// to the bound says nothing of the states after it, so f must hold at some
// position too, else the answer would be a counterexample no extension of
// the path confirms.
be_ptr discharged(const PltlCtx& c, node_ptr f1, int64_t i, int k, int l) {
  be_ptr any = Be_Falsity(c.be);
  for (int64_t j = i; j <= k; ++j) any = Be_Or(c.be, any, at_time(c, f1, j, k, l));
  return any;
}

be_ptr compute(const PltlCtx& c, node_ptr f, int64_t i, int k, int l) {
  node_ptr a = car(f), b = cdr(f);
  switch (node_get_type(f)) {
    case IFF:
      return Be_Iff(c.be, at_time(c, a, i, k, l), at_time(c, b, i, k, l));
    case OR:
      return Be_Or(c.be, at_time(c, a, i, k, l), at_time(c, b, i, k, l));
    case AND:
      return Be_And(c.be, at_time(c, a, i, k, l), at_time(c, b, i, k, l));
    case X:
      return evaluate_on(c, nullptr, a, i + 1, i + 1, k, l, true, +1);
    case Y:
      // At position 0 this asks for position -1, which at_time answers with false. Z differs from
      // Y only there, and so returns true before asking.
      return evaluate_on(c, nullptr, a, i - 1, i - 1, k, l, true, +1);
    case Z:
      if (i == 0) return Be_Truth(c.be);
      return evaluate_on(c, nullptr, a, i - 1, i - 1, k, l, true, +1);
    case G:
      return evaluate_on(c, nullptr, a, i, kInfinity, k, l, true, +1);
    case F:
      return evaluate_on(c, nullptr, a, i, kInfinity, k, l, false, +1);
    case H:
      return evaluate_on(c, nullptr, a, i, 0, k, l, true, -1);
    case O:
      return evaluate_on(c, nullptr, a, i, 0, k, l, false, -1);
    case U:
      return evaluate_on(c, a, b, i, kInfinity, k, l, false, +1);
    case V: {
      be_ptr r = evaluate_on(c, a, b, i, kInfinity, k, l, true, +1);
      // On a loop the range already covers every position that recurs, so nothing more has to be
      // discharged.
      if (!Bmc_Utils_IsNoLoopback(l)) return r;
      return Be_And(c.be, r, discharged(c, a, i, k, l));
    }
    case S:
      return evaluate_on(c, a, b, i, 0, k, l, false, -1);
    case T:
      return evaluate_on(c, a, b, i, 0, k, l, true, -1);
    default:
      ErrorMgr_internal_error(c.errmgr, "Unexpected operator, node type %d", node_get_type(f));
  }
}

// On a loop i may lie beyond k: it then counts positions of the unrolled path, and only literals
// are brought back onto the real one.
be_ptr at_time(const PltlCtx& c, node_ptr f, int64_t i, int k, int l) {
  const bool loop = !Bmc_Utils_IsNoLoopback(l);
  if (i < 0) return Be_Falsity(c.be);
  if (!loop && (node_get_type(f) == G || i > k)) return Be_Falsity(c.be);
  switch (node_get_type(f)) {
    case TRUE:
      return Be_Truth(c.be);
    case FALSE:
      return Be_Falsity(c.be);
    case DOT:
    case BIT:
    case ARRAY:
    case NOT: {
      // With l=1 and k=3 position 6 reads the variable at 2, and position 3 reads it at 1.
      const int64_t folded = (!loop || i < k) ? i : l + mod(i - l, k - l);
      return bmc_tableau_literal(c.enc, f, static_cast<int>(folded), k);
    }
    default:
      break;
  }
  // The key keeps the unrolled position, since a past formula can differ between two positions
  // that share the same state.
  node_ptr key = bmc_tableau_memoization_get_key(c.enc, f, static_cast<int>(i), k, l);
  be_ptr known = bmc_tableau_memoization_lookup(c.memo, key);
  if (known != nullptr) return known;
  be_ptr result = compute(c, f, i, k, l);
  bmc_tableau_memoization_insert(c.memo, key, result);
  return result;
}

PltlCtx pltl_ctx_of(BeEnc_ptr enc) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  return PltlCtx{enc, BeEnc_get_be_manager(enc), node_env_error_mgr(env),
                 Bmc_Tableau_get_handled_hash(st, "btlh")};
}

}  // namespace

be_ptr Bmc_TableauPLTL_GetTableau(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int k,
                                  const int l) {
  return at_time(pltl_ctx_of(be_enc), ltl_wff, 0, k, l);
}

// Requires f at every position of a path closing at 0. The period is then k, so k must be at least
// 1. With k=3 and no past operators the positions are 0, 1 and 2; past depth 1 extends them to 0
// through 5.
be_ptr Bmc_TableauPLTL_GetAllTimeTableau(const BeEnc_ptr be_enc, const node_ptr ltl_wff,
                                         const int k) {
  return evaluate_on(pltl_ctx_of(be_enc), nullptr, ltl_wff, 0, kInfinity, k, 0, true, +1);
}
