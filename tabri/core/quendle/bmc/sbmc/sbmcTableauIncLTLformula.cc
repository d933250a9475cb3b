// The k-invariant constraints of one step of the incremental SBMC
// encoding: the translation of every subformula at the step, from its
// operands now, from itself one step later (future operators) or one step
// earlier and at the end state (past operators).
#include <algorithm>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"

namespace {

constexpr int kL = 0;
constexpr int kE = 1;

ExprMgr_ptr exprs_of(BroxEnc_ptr enc) {
  return wff_env_expr_mgr(brox_enc_env(enc));
}

node_ptr at(BroxEnc_ptr enc, node_ptr e, int t) {
  return BroxBmc_untimed_expr_to_time(exprs_of(enc), e, t);
}

bool is_past(int kind) {
  return kind == Y || kind == Z || kind == H || kind == O || kind == S || kind == T;
}

}  // namespace

BroxSbmcConstraints brox_sbmc_unroll_invariant_f(BroxEnc_ptr enc, node_ptr formula, int i,
                                                 hash_ptr map, node_ptr InLoop_i, node_ptr l_i,
                                                 node_ptr LastState_i, node_ptr LoopExists,
                                                 bool optional) {
  ExprMgr_ptr mgr = exprs_of(enc);
  BroxSbmcConstraints res;
  const int ti = brox_sbmc_real_k(i);
  auto x = [&](node_ptr n, int t, unsigned d) { return brox_sbmc_x(enc, map, n, t, d); };
  auto add = [&](node_ptr c) { res.insert(res.begin(), c); };
  auto iff = [&](node_ptr a, node_ptr b) { add(ExprMgr_iff(mgr, a, b)); };
  auto implies = [&](node_ptr a, node_ptr b) { add(ExprMgr_implies(mgr, a, b)); };
  auto masked = [&](node_ptr v) {
    return ExprMgr_and(mgr, v, ExprMgr_or(mgr, ExprMgr_not(mgr, LastState_i), LoopExists));
  };
  for (node_ptr n : brox_sbmc_subformulas(formula)) {
    brox_sbmc_check_kind(enc, n);
    brox_sbmc_node_info* info = brox_sbmc_info(enc, map, n);
    const unsigned pd = info->past_depth;
    const bool has_vars = !info->trans_vars.empty();
    const int kind = node_get_type(n);
    node_ptr f = car(n), g = cdr(n);
    if (brox_sbmc_is_atom(n)) {
      if (has_vars) {
        node_ptr value = at(enc, n, ti);
        iff(x(n, ti, 0), brox_sbmc_is_input_var(enc, n) ? masked(value) : value);
      }
    } else {
      switch (kind) {
        case TRUE:
        case FALSE:
          if (has_vars) iff(x(n, ti, 0), n);
          break;
        case AND:
        case OR:
          if (has_vars) {
            for (unsigned d = 0; d <= pd; ++d) {
              iff(x(n, ti, d), kind == AND ? ExprMgr_and(mgr, x(f, ti, d), x(g, ti, d))
                                           : ExprMgr_or(mgr, x(f, ti, d), x(g, ti, d)));
            }
          }
          break;
        case NOT:
          if (has_vars) {
            for (unsigned d = 0; d <= pd; ++d) {
              node_ptr value = ExprMgr_not(mgr, x(f, ti, d));
              iff(x(n, ti, d), brox_sbmc_is_input_var(enc, f) ? masked(value) : value);
            }
          }
          break;
        case X:
          for (unsigned d = 0; d <= pd; ++d) iff(x(n, ti, d), x(f, ti + 1, d));
          break;
        case F:
          for (unsigned d = 0; d <= pd; ++d) {
            iff(x(n, ti, d), ExprMgr_or(mgr, x(f, ti, d), x(n, ti + 1, d)));
          }
          if (optional) {
            implies(at(enc, brox_sbmc_info(enc, map, f)->aux_F, ti), x(n, ti, pd));
            for (unsigned d = 0; d < pd; ++d) {
              implies(InLoop_i, ExprMgr_implies(mgr, x(n, ti, d + 1), x(n, ti, d)));
              implies(x(n, kE, d), x(n, ti, d));
            }
          }
          break;
        case G:
          for (unsigned d = 0; d <= pd; ++d) {
            iff(x(n, ti, d), ExprMgr_and(mgr, x(f, ti, d), x(n, ti + 1, d)));
          }
          if (optional) {
            implies(x(n, ti, pd), at(enc, brox_sbmc_info(enc, map, f)->aux_G, ti));
            for (unsigned d = 0; d < pd; ++d) {
              implies(InLoop_i, ExprMgr_implies(mgr, x(n, ti, d), x(n, ti, d + 1)));
              implies(x(n, ti, d), x(n, kE, d));
            }
          }
          break;
        case U:
          for (unsigned d = 0; d <= pd; ++d) {
            iff(x(n, ti, d),
                ExprMgr_or(mgr, x(g, ti, d), ExprMgr_and(mgr, x(f, ti, d), x(n, ti + 1, d))));
          }
          break;
        case V:
          for (unsigned d = 0; d <= pd; ++d) {
            iff(x(n, ti, d),
                ExprMgr_and(mgr, x(g, ti, d), ExprMgr_or(mgr, x(f, ti, d), x(n, ti + 1, d))));
          }
          break;
        default:  // past operators: brox_sbmc_unroll_invariant_p
          break;
      }
    }
    // <<F n>>: n held at its deepest copy at some loop step up to i;
    // <<G n>>: at every one.
    if (info->aux_F != nullptr) {
      node_ptr now = at(enc, info->aux_F, ti);
      if (i == 0) {
        iff(now, ExprMgr_false(mgr));
      } else {
        iff(now, ExprMgr_or(mgr, at(enc, info->aux_F, ti - 1),
                            ExprMgr_and(mgr, InLoop_i, x(n, ti, pd))));
      }
      if (optional) implies(now, at(enc, info->aux_F, kE));
    }
    if (info->aux_G != nullptr) {
      node_ptr now = at(enc, info->aux_G, ti);
      if (i == 0) {
        iff(now, ExprMgr_true(mgr));
      } else {
        iff(now, ExprMgr_and(mgr, at(enc, info->aux_G, ti - 1),
                             ExprMgr_or(mgr, ExprMgr_not(mgr, InLoop_i), x(n, ti, pd))));
      }
      if (optional) implies(at(enc, info->aux_G, kE), now);
    }
    if (has_vars) {
      for (unsigned d = 0; d <= pd; ++d) {
        implies(l_i, ExprMgr_iff(mgr, x(n, kL, d), x(n, ti, d)));
      }
    }
  }
  return res;
}

BroxSbmcConstraints brox_sbmc_unroll_invariant_p(BroxEnc_ptr enc, node_ptr formula, int i,
                                                 hash_ptr map, node_ptr InLoop_i, node_ptr l_i,
                                                 bool optional) {
  ExprMgr_ptr mgr = exprs_of(enc);
  SymbTable_ptr st = brox_enc_st(enc);
  BroxSbmcConstraints res;
  const int ti = brox_sbmc_real_k(i);
  auto x = [&](node_ptr n, int t, unsigned d) { return brox_sbmc_x(enc, map, n, t, d); };
  auto add = [&](node_ptr c) { res.insert(res.begin(), c); };
  for (node_ptr n : brox_sbmc_subformulas(formula)) {
    brox_sbmc_check_kind(enc, n);
    const int kind = node_get_type(n);
    if (!is_past(kind)) continue;
    const unsigned pd = brox_sbmc_info(enc, map, n)->past_depth;
    node_ptr f = car(n), g = cdr(n);
    // The value of n now given the value it builds on at the step before.
    auto step = [&](unsigned d, node_ptr before) -> node_ptr {
      switch (kind) {
        case S:
          return ExprMgr_or(mgr, x(g, ti, d), ExprMgr_and(mgr, x(f, ti, d), before));
        case T:
          return ExprMgr_and(mgr, x(g, ti, d), ExprMgr_or(mgr, x(f, ti, d), before));
        case H:
          return ExprMgr_and(mgr, x(f, ti, d), before);
        case O:
          return ExprMgr_or(mgr, x(f, ti, d), before);
        default:  // Y and Z: the operand's value at the step before
          return before;
      }
    };
    const bool previous = kind == Y || kind == Z;
    node_ptr source = previous ? f : n;
    for (unsigned d = 0; d <= pd; ++d) {
      node_ptr value;
      if (i == 0) {
        if (kind == Y) {
          value = ExprMgr_false(mgr);
        } else if (kind == Z) {
          value = ExprMgr_true(mgr);
        } else {
          value = x(kind == S || kind == T ? g : f, ti, 0);
        }
      } else if (d == 0) {
        value = step(0, x(source, ti - 1, 0));
      } else {
        // Entering the loop, copy d sees the end of copy d - 1 before it.
        value = step(d, ExprMgr_ite(mgr, l_i, x(source, kE, d - 1), x(source, ti - 1, d), st));
      }
      add(ExprMgr_iff(mgr, x(n, ti, d), value));
    }
    if (i > 0) {
      // The last copy stands for all later ones: it sees itself at E.
      add(ExprMgr_iff(
          mgr, x(n, ti, pd),
          step(pd, ExprMgr_ite(mgr, l_i, x(source, kE, pd), x(source, ti - 1, pd), st))));
    }
    if (optional && (kind == H || kind == O)) {
      for (unsigned d = 0; d < pd; ++d) {
        if (kind == H) {
          add(ExprMgr_implies(mgr, InLoop_i, ExprMgr_implies(mgr, x(n, ti, d + 1), x(n, ti, d))));
          add(ExprMgr_implies(mgr, InLoop_i, ExprMgr_implies(mgr, x(n, kE, d), x(n, ti, d))));
        } else {
          add(ExprMgr_implies(mgr, InLoop_i, ExprMgr_implies(mgr, x(n, ti, d), x(n, ti, d + 1))));
          add(ExprMgr_implies(mgr, InLoop_i, ExprMgr_implies(mgr, x(n, ti, d), x(n, kE, d))));
        }
      }
    }
  }
  return res;
}

BroxSbmcConstraints brox_sbmc_unroll_invariant(BroxEnc_ptr enc, node_ptr formula, int previous_k,
                                               int k, brox_sbmc_state_vars* record,
                                               const std::vector<node_ptr>& in_loop, hash_ptr map,
                                               node_ptr LoopExists, bool optional) {
  BroxSbmcConstraints res;
  for (int i = std::max(previous_k + 1, 0); i <= k; ++i) {
    const int ti = brox_sbmc_real_k(i);
    node_ptr l_i = at(enc, record->l_var, ti);
    node_ptr last = at(enc, record->LastState_var, ti);
    BroxSbmcConstraints future = brox_sbmc_unroll_invariant_f(enc, formula, i, map, in_loop.at(i),
                                                              l_i, last, LoopExists, optional);
    BroxSbmcConstraints past =
        brox_sbmc_unroll_invariant_p(enc, formula, i, map, in_loop.at(i), l_i, optional);
    res.insert(res.end(), future.begin(), future.end());
    res.insert(res.end(), past.begin(), past.end());
  }
  return res;
}
