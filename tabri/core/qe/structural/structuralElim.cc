#include "tabri/core/qe/structural/structuralElim.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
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
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

KorvuEnv_ptr env_of(StructuralContext* ctx) {
  return StructuralContext_env(ctx);
}
ExprMgr_ptr exprs_of(StructuralContext* ctx) {
  return wff_env_expr_mgr(env_of(ctx));
}
DDMgr_ptr elim_dd_of(StructuralContext* ctx) {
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
  DDMgr_ptr dd = elim_dd_of(ctx);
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
  return ExprMgr_is_false(exprs_of(ctx), e) || is_bdd_leaf(e, false, elim_dd_of(ctx));
}

bool reduced_ll_is_true(StructuralContext* ctx, node_ptr e) {
  return ExprMgr_is_true(exprs_of(ctx), e) || is_bdd_leaf(e, true, elim_dd_of(ctx));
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
    bdd_free(elim_dd_of(ctx), b);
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

// The sampling loops ask the solver for the next sample, so the solver must
// hold what the environment holds and what the loops block. Under solver
// enumeration it does already; for the other cores the environment is
// mirrored into it for the loop's duration, inside a point of its own.
class SolverView {
 public:
  explicit SolverView(StructuralElimEnv* env) : env(env), mirrored(!env->use_solver) {
    if (!mirrored) return;
    BroxEnc_push_backtrack_point(env->enc);
    BroxEnc_assert_expr(env->enc, StructuralElimEnv_get_asserted_conjunction(env));
    env->use_solver = true;
  }
  ~SolverView() {
    if (!mirrored) return;
    env->use_solver = false;
    BroxEnc_pop_backtrack_point(env->enc);
  }
  SolverView(const SolverView&) = delete;
  SolverView& operator=(const SolverView&) = delete;

 private:
  StructuralElimEnv* env;
  bool mirrored;
};

// The equality of a variable with its value in the solver's model.
node_ptr model_equality(StructuralContext* ctx, node_ptr var) {
  node_ptr value =
      brox_model_extract_var_assign(ctx->brox_enc, var, BroxEnc_expr_get_value(ctx->brox_enc, var));
  return ExprMgr_equal(exprs_of(ctx), var, value, StructuralContext_get_symb_table(ctx));
}

bool sat(StructuralContext* ctx) {
  return BroxEnc_solve(ctx->brox_enc) == 1;
}

// Whether an abstraction onto kept can keep a variable of infinitely many
// values. Only the solver's elimination keeps number variables (the hybrid
// core keeps Boolean ones, enumeration refuses numbers). A sample blocks
// only its own projection, and when a kept number is tied to the sampled
// variable every value gives another one (exists x. x = y: y = 1, y = 2,
// ...), so sampling the solver's values need not end; the rest is then
// abstracted once, which is exact.
bool keeps_numbers(StructuralContext* ctx, Set_t kept) {
  if (!StructuralContext_get_option_brox_exist_elim(ctx)) return false;
  SymbTable_ptr st = StructuralContext_get_symb_table(ctx);
  for (Set_Iterator_t it = Set_GetFirstIter(kept); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(kept, it);
    if (node_get_type(v) == NEXT) v = car(v);
    if (node_get_type(v) == ATTIME) v = car(v);
    SymbType_ptr type = SymbTable_get_var_type(st, v);
    if (type == nullptr || SymbType_is_infinite_precision(type)) return true;
  }
  return false;
}

// The abstraction of a cluster by sampling the pivot variable: the given
// values first, then the solver's values, each sample's projection blocked
// until none is left. The environment holds the cluster.
node_ptr pivot_sampling(StructuralContext* ctx, StructuralElimEnv* env, node_ptr cluster,
                        Set_t quantified, Set_t kept_vars_of_cluster) {
  OwnedSet rest(Set_RemoveMember(Set_Copy(quantified), ctx->pivot_var));
  const bool solver_values = !keeps_numbers(ctx, kept_vars_of_cluster);
  std::vector<node_ptr> parts = Structural_Add_indep_conjs(ctx, rest.set, cluster);
  if (verbose_ge(ctx, 1)) {
    trace(ctx, "pivot_sampling", __LINE__, "pivot var ", ctx->pivot_var);
    Logger_log(node_env_logger(env_of(ctx)), "%d pivot clusters\n",
               static_cast<int>(parts.size()) - 1);
  }
  SolverView view(env);
  StructuralElimEnv_push(env);
  node_ptr b = ExprMgr_false(exprs_of(ctx));
  size_t given = 0;
  for (;;) {
    node_ptr eq;
    if (given < ctx->split_values.size()) {
      eq = ctx->split_values[given++];
    } else if (!solver_values) {
      node_ptr e = compute_abstraction(ctx, env, kept_vars_of_cluster, quantified);
      node_ptr next = reduced_ll_or(ctx, b, e);
      Structural_expr_free(ctx, b);
      Structural_expr_free(ctx, e);
      b = next;
      break;
    } else if (sat(ctx)) {
      eq = model_equality(ctx, ctx->pivot_var);
    } else {
      break;
    }
    if (verbose_ge(ctx, 1)) trace(ctx, "pivot_sampling", __LINE__, "pivot assignment ", eq);
    StructuralElimEnv_push(env);
    StructuralElimEnv_assert(env, eq);
    node_ptr e = nullptr;
    std::vector<node_ptr> elements = parts;
    while (!elements.empty()) {
      node_ptr element = remove_easiest(ctx, elements);
      OwnedSet kept(kept_vars(ctx, element, quantified));
      if (Set_IsEmpty(kept.set)) continue;
      node_ptr a = compute_abstraction(ctx, env, kept.set, quantified);
      node_ptr next = reduced_ll_and(ctx, e, a);
      Structural_expr_free(ctx, e);
      Structural_expr_free(ctx, a);
      e = next;
    }
    if (e == nullptr) e = ExprMgr_true(exprs_of(ctx));
    if (verbose_ge(ctx, 2)) trace(ctx, "pivot_sampling", __LINE__, "sampled cubes ", e);
    node_ptr next = reduced_ll_or(ctx, b, e);
    Structural_expr_free(ctx, b);
    b = next;
    StructuralElimEnv_pop(env);
    StructuralElimEnv_assert(env, ExprMgr_not(exprs_of(ctx), for_assertion(ctx, e)));
    Structural_expr_free(ctx, e);
  }
  StructuralElimEnv_pop(env);
  return b;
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
      // A free pivot is not sampled: its samples would be points of the
      // result, one per value, without end over the numbers.
      const bool sample = ctx->pivot_var != nullptr && !Set_IsEmpty(kept.set) &&
                          Set_IsMember(bound, ctx->pivot_var) &&
                          Set_IsMember(StructuralContext_occurring(ctx, c), ctx->pivot_var);
      node_ptr b = sample ? pivot_sampling(ctx, &env, c, bound, kept.set)
                          : compute_abstraction(ctx, &env, kept.set, bound);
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

// Under solver enumeration the eliminations below an OR with d'Agostino,
// or below a sampling, see their blocking assertions, so their results
// hold only where those do: they are neither taken from nor put into the
// memo.
bool context_free(StructuralContext* ctx) {
  return (ctx->blocking_depth == 0 && ctx->sampling_depth == 0) ||
         !StructuralContext_use_solver(ctx);
}

node_ptr ll_recur(StructuralContext* ctx, node_ptr q);

// Variable sampling applies to a quantifier over a split variable whose
// body mentions one. The samples themselves, each fixing the split
// variables, are eliminated without sampling again.
bool samples(StructuralContext* ctx, Set_t bound, node_ptr body) {
  if (!ctx->options.variable_sampling || ctx->sampling_depth > 0) return false;
  Set_t in_body = StructuralContext_occurring(ctx, body);
  auto any_of = [&](Set_t set) {
    for (node_ptr v : ctx->split_vars) {
      if (Set_IsMember(set, v)) return true;
    }
    return false;
  };
  return any_of(bound) && any_of(in_body);
}

// exists vars. body as the disjunction of its samples: the split values
// first, then the bound split variables' values in the solver's models,
// each sample's result blocked, until the disjunction is TRUE or no model
// is left. A free split variable is not fixed (its samples would be points
// of the result), and where the result can keep a number the solver's
// values give way to one abstraction of the rest (see keeps_numbers).
node_ptr ll_sampling(StructuralContext* ctx, StructuralElimEnv* env, node_ptr vars, node_ptr body,
                     Set_t bound) {
  ExprMgr_ptr exprs = exprs_of(ctx);
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(ctx));
  OwnedSet kept(kept_vars(ctx, body, bound));
  StructuralElimEnv_push(env);
  StructuralElimEnv_assert(env, for_assertion(ctx, body));
  node_ptr r = ExprMgr_false(exprs);
  {
    SolverView view(env);
    ++ctx->sampling_depth;
    auto sample = [&](node_ptr v) {
      node_ptr problem = NodeMgr_find_node(nodes, QE_EXISTS, vars, ExprMgr_and(exprs, body, v));
      node_ptr e = ll_recur(ctx, Structural_LL_Simplify(ctx, problem));
      node_ptr next = reduced_ll_or(ctx, r, e);
      Structural_expr_free(ctx, r);
      r = next;
      const bool done = reduced_ll_is_true(ctx, r);
      if (!done) StructuralElimEnv_assert(env, ExprMgr_not(exprs, for_assertion(ctx, e)));
      Structural_expr_free(ctx, e);
      return done;
    };
    bool done = false;
    for (size_t i = 0; i < ctx->split_values.size() && !done; ++i) {
      done = sample(ctx->split_values[i]);
    }
    if (!done && keeps_numbers(ctx, kept.set)) {
      node_ptr e = compute_abstraction(ctx, env, kept.set, bound);
      node_ptr next = reduced_ll_or(ctx, r, e);
      Structural_expr_free(ctx, r);
      Structural_expr_free(ctx, e);
      r = next;
      done = true;
    }
    while (!done && sat(ctx)) {
      node_ptr v = ExprMgr_true(exprs);
      for (node_ptr s : ctx->split_vars) {
        if (Set_IsMember(bound, s)) v = ExprMgr_and(exprs, v, model_equality(ctx, s));
      }
      done = sample(v);
    }
    --ctx->sampling_depth;
  }
  StructuralElimEnv_pop(env);
  return r;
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
      if (samples(ctx, bound.set, body)) {
        result = ll_sampling(ctx, &env, car(q), body, bound.set);
        break;
      }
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
auto run(KorvuEnv_ptr env, node_ptr problem, const char* split, const char* pivot_values,
         QeStructuralOptions opts, Finish finish) {
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  StructuralContext* ctx = StructuralContext_create(
      enc, split, pivot_values, !ExprMgr_is_timed(exprs, problem, nullptr), opts);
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

node_ptr Structural_quantifier_elimination_sampled(KorvuEnv_ptr env, node_ptr formula,
                                                   const char* split, const char* pivot_values,
                                                   QeStructuralOptions opts) {
  return run(env, formula, split, pivot_values, opts,
             [](StructuralContext* ctx, node_ptr r) { return _expr_remove_bdd_leaves(ctx, r); });
}

node_ptr Qe_Structural_quantifier_elimination(KorvuEnv_ptr env, node_ptr formula,
                                              QeStructuralOptions opts) {
  return Structural_quantifier_elimination_sampled(env, formula, nullptr, nullptr, opts);
}

bdd_ptr Qe_Structural_allsmt(KorvuEnv_ptr env, Set_t kept, node_ptr formula,
                             QeStructuralOptions opts) {
  Set_t hidden = qe_get_variables(env, formula);
  hidden = Set_Difference(hidden, kept);
  node_ptr problem = NodeMgr_find_node(node_env_node_mgr(env), QE_EXISTS,
                                       set2node(node_env_node_mgr(env), hidden), formula);
  Set_ReleaseSet(hidden);
  return run(env, problem, nullptr, nullptr, opts,
             [](StructuralContext* ctx, node_ptr r) { return _expr_to_bdd(ctx, r); });
}
