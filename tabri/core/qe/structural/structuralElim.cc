#include "tabri/core/qe/structural/structuralElim.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/qeKinds.h"
#include "tabri/core/qe/structural/structuralInt.h"
#include "tabri/core/qe/utils/AprobWalkers.h"
#include "tabri/core/qe/utils/OwnedSet.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

KorvuEnv_ptr env_of(StructuralContext* ctx) {
  return StructuralContext_env(ctx);
}
ExprMgr_ptr exprs_of(StructuralContext* ctx) {
  return wff_env_expr_mgr(env_of(ctx));
}
DDMgr_ptr dd_of(StructuralContext* ctx) {
  return BddEnc_get_dd_manager(ctx->bdd_enc);
}

bool verbose_ge(StructuralContext* ctx, int level) {
  return opt_verbose_level_ge(node_env_options(env_of(ctx)), level);
}

void trace(StructuralContext* ctx, const char* function, int line, const char* text, node_ptr e) {
  StreamMgr_nprint_output(node_env_streams(env_of(ctx)), node_env_wff_printer(env_of(ctx)),
                          "%s/%s/%d: %s%N\n", "tabri/core/qe/structural/structuralElim", function,
                          line, text, e);
}

bool is_bdd_leaf(node_ptr e, bool value, DDMgr_ptr dd) {
  if (e == nullptr || node_get_type(e) != QE_BDD) return false;
  bdd_ptr b = reinterpret_cast<bdd_ptr>(car(e));
  return value ? bdd_is_true(dd, b) : bdd_is_false(dd, b);
}

bool complementary_leaves(node_ptr q, node_ptr r, DDMgr_ptr dd) {
  if (node_get_type(q) != QE_BDD || node_get_type(r) != QE_BDD) return false;
  bdd_ptr nr = bdd_not(dd, reinterpret_cast<bdd_ptr>(car(r)));
  const bool same = nr == reinterpret_cast<bdd_ptr>(car(q));
  bdd_free(dd, nr);
  return same;
}

// The disjunction (or) or conjunction of q and r, deciding the trivial
// cases on constants and BDD leaves without building a node. The result is
// a copy; q and r stay the caller's.
node_ptr reduced_ll(StructuralContext* ctx, node_ptr q, node_ptr r, bool is_or) {
  ExprMgr_ptr exprs = exprs_of(ctx);
  DDMgr_ptr dd = dd_of(ctx);
  auto dup = [&](node_ptr e) { return Structural_expr_dup(ctx, e); };
  auto unit = [&](node_ptr e) {  // neutral for the operation
    return e == nullptr || (is_or ? ExprMgr_is_false(exprs, e) || is_bdd_leaf(e, false, dd)
                                  : ExprMgr_is_true(exprs, e) || is_bdd_leaf(e, true, dd));
  };
  auto absorbing = [&](node_ptr e) {
    return e != nullptr && (is_or ? ExprMgr_is_true(exprs, e) || is_bdd_leaf(e, true, dd)
                                  : ExprMgr_is_false(exprs, e) || is_bdd_leaf(e, false, dd));
  };
  if (q == r) return dup(q);
  if (unit(q)) return dup(r);
  if (unit(r) || absorbing(q)) return dup(q);
  if (absorbing(r)) return dup(r);
  if (complementary_leaves(q, r, dd) ||
      (_no_bdd_nodes(q) && _no_bdd_nodes(r) && ExprMgr_not(exprs, r) == q)) {
    return is_or ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
  }
  return NodeMgr_find_node(node_env_node_mgr(env_of(ctx)), is_or ? OR : AND, dup(q), dup(r));
}

node_ptr reduced_ll_or(StructuralContext* ctx, node_ptr q, node_ptr r) {
  return reduced_ll(ctx, q, r, true);
}
node_ptr reduced_ll_and(StructuralContext* ctx, node_ptr q, node_ptr r) {
  return reduced_ll(ctx, q, r, false);
}

bool reduced_ll_is_false(StructuralContext* ctx, node_ptr e) {
  return ExprMgr_is_false(exprs_of(ctx), e) || is_bdd_leaf(e, false, dd_of(ctx));
}

node_ptr for_assertion(StructuralContext* ctx, node_ptr e) {
  return ctx->options.generate_bdds ? _expr_remove_bdd_leaves(ctx, e) : e;
}

StructuralElimEnv make_env(StructuralContext* ctx) {
  return StructuralElimEnv{{}, {}, ctx->brox_enc, StructuralContext_use_solver(ctx)};
}

// The variables of e outside q.
Set_t kept_vars(StructuralContext* ctx, node_ptr e, Set_t q) {
  Set_t k = Set_Copy(StructuralContext_occurring(ctx, e));
  return Set_Difference(k, q);
}

node_ptr compute_abstraction(StructuralContext* ctx, StructuralElimEnv* env, Set_t kept, Set_t q) {
  KorvuEnv_ptr kenv = env_of(ctx);
  if (StructuralContext_get_option_hybrid(ctx)) {
    node_ptr f = for_assertion(ctx, StructuralElimEnv_get_asserted_conjunction(env));
    bdd_ptr b = Qe_Hybrid_allsmt(ctx->options.hybrid, node_env_of(ctx->bdd_enc), kept, f);
    if (ctx->options.generate_bdds) return Structural_bdd_leaf(ctx, b);
    node_ptr e = BddEnc_bdd_to_expr(ctx->bdd_enc, b);
    bdd_free(dd_of(ctx), b);
    return e;
  }
  if (StructuralContext_get_option_brox_exist_elim(ctx)) {
    node_ptr f = StructuralElimEnv_get_asserted_conjunction(env);
    OwnedSet vars(Set_Intersection(Set_Copy(StructuralContext_occurring(ctx, f)), q));
    return ctx->assume_untimed
               ? Qe_Brox_untimed_exist_elim(ctx->brox_enc, f, vars.set, ctx->options.brox)
               : Qe_Brox_timed_exist_elim(ctx->brox_enc, f, vars.set, ctx->options.brox);
  }
  node_ptr r = ctx->assume_untimed ? Qe_Brox_untimed_allsmt(ctx->brox_enc, kept)
                                   : Qe_Brox_timed_allsmt(ctx->brox_enc, kept);
  (void)kenv;
  if (ctx->options.generate_bdds) {
    return Structural_bdd_leaf(ctx, BddEnc_expr_to_bdd(ctx->bdd_enc, r, nullptr));
  }
  return r;
}

node_ptr memoised(StructuralContext* ctx, node_ptr key, node_ptr result) {
  ctx->results[key] = result;
  return Structural_expr_dup(ctx, result);
}

// ---- main recursion

node_ptr eliminate_recur(StructuralContext* ctx, node_ptr q);

node_ptr eliminate_problem(StructuralContext* ctx, node_ptr q) {
  node_ptr body = cdr(q);
  // Quantifiers left inside the body go first: the core engines take
  // quantifier-free formulas only.
  if (!ExprIsQuantifierFree(body)) {
    node_ptr inner = eliminate_recur(ctx, body);
    body = _expr_remove_bdd_leaves(ctx, inner);
    Structural_expr_free(ctx, inner);
  }
  auto hit = ctx->results.find(body);
  if (hit != ctx->results.end()) {
    if (verbose_ge(ctx, 2)) {
      trace(ctx, "eliminate_problem", __LINE__, "cache hit:", body);
    } else if (verbose_ge(ctx, 1)) {
      Logger_log(node_env_logger(env_of(ctx)), "cache hit\n");
    }
    ++ctx->memo_hits;
    return Structural_expr_dup(ctx, hit->second);
  }
  OwnedSet owned_bound(structural_bound_vars(car(q)));
  Set_t bound = owned_bound.set;
  StructuralElimEnv env = make_env(ctx);
  node_ptr result;
  if (!ctx->options.analyze_conjuncts) {
    StructuralElimEnv_assert(&env, for_assertion(ctx, body));
    OwnedSet kept(kept_vars(ctx, body, bound));
    result = compute_abstraction(ctx, &env, kept.set, bound);
  } else {
    std::vector<node_ptr> parts = Structural_Add_indep_conjs(ctx, bound, body);
    if (verbose_ge(ctx, 1)) {
      Logger_log(node_env_logger(env_of(ctx)), "partial problem, %d clusters\n",
                 static_cast<int>(parts.size()) - 1);
    }
    result = parts.front();
    std::vector<node_ptr> clusters(parts.begin() + 1, parts.end());
    const bool preassert = ctx->options.preassert_conjuncts;
    const bool incremental = ctx->options.incrementality;
    if (preassert) {
      StructuralElimEnv_assert(&env, for_assertion(ctx, body));
    } else if (incremental) {
      StructuralElimEnv_assert(&env, for_assertion(ctx, result));
    }
    while (!clusters.empty()) {
      node_ptr c = remove_easiest(ctx, clusters);
      OwnedSet kept(kept_vars(ctx, c, bound));
      if (!preassert) {
        if (incremental) {
          StructuralElimEnv_push(&env);
        } else {
          StructuralElimEnv_assert(&env, for_assertion(ctx, result));
        }
      }
      StructuralElimEnv_assert(&env, for_assertion(ctx, c));
      node_ptr b = compute_abstraction(ctx, &env, kept.set, bound);
      if (!preassert && !clusters.empty()) {
        if (incremental) {
          StructuralElimEnv_push(&env);
          StructuralElimEnv_assert(&env, for_assertion(ctx, b));
        } else {
          StructuralElimEnv_reset(&env);
        }
      }
      node_ptr next = reduced_ll_and(ctx, result, b);
      Structural_expr_free(ctx, result);
      Structural_expr_free(ctx, b);
      result = next;
    }
  }
  if (env.use_solver) BroxEnc_reset_assertions(ctx->brox_enc);
  return memoised(ctx, body, result);
}

node_ptr eliminate_recur(StructuralContext* ctx, node_ptr q) {
  if (q == nullptr || node_is_terminal(q) || node_get_type(q) == QE_BDD) return q;
  const int kind = node_get_type(q);
  if (kind == QE_EXISTS) return eliminate_problem(ctx, q);
  node_ptr l = eliminate_recur(ctx, car(q));
  node_ptr r = eliminate_recur(ctx, cdr(q));
  if (kind == OR || kind == AND) {
    node_ptr result = kind == OR ? reduced_ll_or(ctx, l, r) : reduced_ll_and(ctx, l, r);
    Structural_expr_free(ctx, l);
    Structural_expr_free(ctx, r);
    return result;
  }
  return ExprMgr_resolve(exprs_of(ctx), StructuralContext_get_symb_table(ctx), kind, l, r);
}

// ---- low-level engine

// Under solver enumeration the eliminations below an OR with d'Agostino
// see its blocking assertions, so their results hold only where those do:
// they are neither taken from nor put into the memo.
bool context_free(StructuralContext* ctx) {
  return ctx->blocking_depth == 0 || !StructuralContext_use_solver(ctx);
}

node_ptr ll_recur(StructuralContext* ctx, node_ptr q) {
  auto hit = ctx->results.find(q);
  if (hit != ctx->results.end() && context_free(ctx)) {
    ++ctx->memo_hits;
    return Structural_expr_dup(ctx, hit->second);
  }
  if (ExprIsQuantifierFree(q)) return q;
  StructuralElimEnv env = make_env(ctx);
  node_ptr result;
  switch (node_get_type(q)) {
    case QE_EXISTS: {
      // Quantifiers left inside the body go first: the core engines take
      // quantifier-free formulas only.
      node_ptr body = cdr(q);
      if (!ExprIsQuantifierFree(body)) {
        node_ptr inner = ll_recur(ctx, body);
        body = _expr_remove_bdd_leaves(ctx, inner);
        Structural_expr_free(ctx, inner);
      }
      OwnedSet bound(structural_bound_vars(car(q)));
      StructuralElimEnv_push(&env);
      StructuralElimEnv_assert(&env, for_assertion(ctx, body));
      OwnedSet kept(kept_vars(ctx, body, bound.set));
      result = compute_abstraction(ctx, &env, kept.set, bound.set);
      StructuralElimEnv_pop(&env);
      break;
    }
    case OR: {
      std::vector<node_ptr> parts = ExtractTopLevelDisjuncts(ctx, q);
      result = parts.front();
      const bool dagostino = ctx->options.dagostino;
      if (dagostino) {
        ++ctx->blocking_depth;
        StructuralElimEnv_push(&env);
        StructuralElimEnv_assert(&env, ExprMgr_not(exprs_of(ctx), for_assertion(ctx, result)));
      }
      for (size_t i = 1; i < parts.size(); ++i) {
        node_ptr r = ll_recur(ctx, parts[i]);
        if (dagostino && i + 1 < parts.size()) {
          StructuralElimEnv_assert(&env, ExprMgr_not(exprs_of(ctx), for_assertion(ctx, r)));
        }
        node_ptr next = reduced_ll_or(ctx, result, r);
        Structural_expr_free(ctx, result);
        Structural_expr_free(ctx, r);
        result = next;
      }
      if (dagostino) {
        StructuralElimEnv_pop(&env);
        --ctx->blocking_depth;
      }
      break;
    }
    case AND: {
      node_ptr l = ll_recur(ctx, car(q));
      if (reduced_ll_is_false(ctx, l)) {
        result = l;
        break;
      }
      if (ctx->options.assert_conjuncts) StructuralElimEnv_push(&env);
      node_ptr r = ll_recur(ctx, cdr(q));
      if (ctx->options.assert_conjuncts) StructuralElimEnv_pop(&env);
      result = reduced_ll_and(ctx, l, r);
      Structural_expr_free(ctx, l);
      Structural_expr_free(ctx, r);
      break;
    }
    default:
      result = ExprMgr_resolve(exprs_of(ctx), StructuralContext_get_symb_table(ctx),
                               node_get_type(q), ll_recur(ctx, car(q)), ll_recur(ctx, cdr(q)));
  }
  if (!context_free(ctx)) return result;
  return memoised(ctx, q, result);
}

// A context for one entry-point call, and the run of the chosen procedure.
template <typename Finish>
auto run(KorvuEnv_ptr env, node_ptr problem, QeStructuralOptions opts, Finish finish) {
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  StructuralContext* ctx =
      StructuralContext_create(enc, !ExprMgr_is_timed(exprs, problem, nullptr), opts);
  decltype(finish(ctx, nullptr)) out{};
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    node_ptr r = opts.low_level ? Structural_LowLevel_QuantElim(ctx, problem)
                                : Structural_EliminateQuantifiers(ctx, problem);
    out = finish(ctx, r);
    Structural_expr_free(ctx, r);
  });
  StructuralContext_destroy(ctx);
  if (!completed) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  return out;
}

}  // namespace

node_ptr Structural_EliminateQuantifiers(StructuralContext* ctx, node_ptr formula) {
  node_ptr f = reduce(ctx, StructuralContext_next_to_leaves(ctx, formula, false));
  if (verbose_ge(ctx, 2))
    trace(ctx, "Structural_EliminateQuantifiers", __LINE__, "Reduced problem: ", f);
  f = Structural_Simplify(ctx, f);
  if (verbose_ge(ctx, 2))
    trace(ctx, "Structural_EliminateQuantifiers", __LINE__, "Simplified problem: ", f);
  f = structuralWff2Nnf(ctx, f);
  if (verbose_ge(ctx, 2))
    trace(ctx, "Structural_EliminateQuantifiers", __LINE__, "NNF problem: ", f);
  return eliminate_recur(ctx, f);
}

node_ptr Structural_LowLevel_QuantElim(StructuralContext* ctx, node_ptr formula) {
  return ll_recur(ctx, Structural_LL_Simplify(ctx, formula));
}

node_ptr Qe_Structural_quantifier_elimination(KorvuEnv_ptr env, node_ptr formula,
                                              QeStructuralOptions opts) {
  return run(env, formula, opts,
             [](StructuralContext* ctx, node_ptr r) { return _expr_remove_bdd_leaves(ctx, r); });
}

bdd_ptr Qe_Structural_allsmt(KorvuEnv_ptr env, Set_t kept, node_ptr formula,
                             QeStructuralOptions opts) {
  Set_t hidden = qe_get_variables(env, formula);
  hidden = Set_Difference(hidden, kept);
  node_ptr problem = NodeMgr_find_node(node_env_node_mgr(env), QE_EXISTS,
                                       set2node(node_env_node_mgr(env), hidden), formula);
  Set_ReleaseSet(hidden);
  return run(env, problem, opts,
             [](StructuralContext* ctx, node_ptr r) { return _expr_to_bdd(ctx, r); });
}
