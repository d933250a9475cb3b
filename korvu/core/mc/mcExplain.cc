// Witnesses of existential CTL operators, used as counterexamples of the
// universal ones.

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/mc/BddRef.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/wff/ExprMgr.h"

namespace {

struct Ctx {
  BddFsm_ptr fsm;
  BddEnc_ptr enc;
  DDMgr_ptr dd;
  KorvuEnv_ptr env;
  OptsHandler_ptr opts;
  NodeMgr_ptr nodes;
};

Ctx ctx_of(BddFsm_ptr fsm, BddEnc_ptr enc) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  return Ctx{fsm,
             enc,
             BddEnc_get_dd_manager(enc),
             env,
             static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER)),
             NODE_MGR(KorvuEnv_get_value(env, ENV_NODE_MGR))};
}

using B = BddRef;

bdd_ptr first(node_ptr path) {
  return reinterpret_cast<bdd_ptr>(car(path));
}

// Puts an owned BDD in front of the path.
node_ptr push(const Ctx& c, bdd_ptr b, node_ptr path) {
  return NodeMgr_cons(c.nodes, reinterpret_cast<node_ptr>(b), path);
}

// Replaces the BDD of the first cell, taking the new reference.
void narrow_first(const Ctx& c, node_ptr path, bdd_ptr b) {
  bdd_free(c.dd, first(path));
  setcar(path, reinterpret_cast<node_ptr>(b));
}

// Frees the cells from `from` up to (not including) `tail`.
void drop_until(const Ctx& c, node_ptr from, node_ptr tail) {
  while (from != nullptr && from != tail) {
    node_ptr next = cdr(from);
    bdd_free(c.dd, first(from));
    NodeMgr_free_node(c.nodes, from);
    from = next;
  }
}

bdd_ptr fair_target(const Ctx& c, bdd_ptr g) {
  if (!opt_use_fair_states(c.opts)) return bdd_dup(g);
  B fair(c.dd, BddFsm_get_fair_states(c.fsm));
  return bdd_and(c.dd, g, fair.get());
}

bdd_ptr one_input(const Ctx& c, bdd_ptr from, bdd_ptr to) {
  B inputs(c.dd, BddFsm_states_to_states_get_inputs(c.fsm, from, to));
  return BddEnc_pick_one_input(c.enc, inputs.get());
}

node_ptr not_(const Ctx& c, node_ptr n) {
  return ExprMgr_not(EXPR_MGR(KorvuEnv_get_value(c.env, ENV_EXPR_MANAGER)), n);
}

node_ptr mk(const Ctx& c, int kind, node_ptr l, node_ptr r = nullptr) {
  return NodeMgr_find_node(c.nodes, kind, l, r);
}

}  // namespace

node_ptr ex_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f) {
  if (path == nullptr) return nullptr;
  Ctx c = ctx_of(fsm, enc);
  B img(c.dd, BddFsm_get_forward_image(fsm, first(path)));
  B in_f(c.dd, bdd_and(c.dd, img.get(), f));
  B target(c.dd, fair_target(c, in_f.get()));
  if (bdd_is_false(c.dd, target.get())) return nullptr;
  bdd_ptr t = BddEnc_pick_one_state(enc, target.get());
  bdd_ptr i = one_input(c, first(path), t);
  return push(c, t, push(c, i, path));
}

node_ptr eu_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr f, bdd_ptr g) {
  if (path == nullptr) return nullptr;
  Ctx c = ctx_of(fsm, enc);
  B goal(c.dd, fair_target(c, g));
  B here(c.dd, bdd_and(c.dd, first(path), goal.get()));
  if (!bdd_is_false(c.dd, here.get())) {
    narrow_first(c, path, BddEnc_pick_one_state(enc, here.get()));
    return path;
  }
  // Breadth-first layers through f; each layer holds only new states, so
  // walking back picks one state per layer.
  std::vector<bdd_ptr> layers;
  auto release = [&] {
    for (bdd_ptr b : layers) bdd_free(c.dd, b);
  };
  layers.push_back(bdd_and(c.dd, first(path), f));
  if (bdd_is_false(c.dd, layers[0])) {
    release();
    return nullptr;
  }
  B visited(c.dd, bdd_dup(layers[0]));
  for (int iteration = 0;; ++iteration) {
    if (get_verbose_level(c.opts) > 1) {
      Logger_log(static_cast<Logger_ptr>(KorvuEnv_get_value(c.env, ENV_LOGGER)),
                 "eu_explain: iteration %d: states = %g, BDD nodes = %d\n", iteration,
                 BddEnc_count_states_of_bdd(enc, visited.get()), bdd_size(c.dd, visited.get()));
    }
    B img(c.dd, BddFsm_get_forward_image(fsm, layers.back()));
    B hit(c.dd, bdd_and(c.dd, img.get(), goal.get()));
    if (!bdd_is_false(c.dd, hit.get())) {
      std::vector<bdd_ptr> cells;  // oldest last, as in the path
      bdd_ptr cur = BddEnc_pick_one_state(enc, hit.get());
      cells.push_back(cur);
      for (int k = static_cast<int>(layers.size()) - 1; k >= 0; --k) {
        B pre(c.dd, BddFsm_get_backward_image(fsm, cur));
        B there(c.dd, bdd_and(c.dd, pre.get(), layers[k]));
        bdd_ptr prev = BddEnc_pick_one_state(enc, there.get());
        cells.push_back(one_input(c, prev, cur));
        cells.push_back(prev);
        cur = prev;
      }
      // The oldest picked state is the narrowed first state of the path.
      narrow_first(c, path, cells.back());
      cells.pop_back();
      node_ptr result = path;
      for (auto it = cells.rbegin(); it != cells.rend(); ++it) result = push(c, *it, result);
      release();
      return result;
    }
    B fresh(c.dd, bdd_and(c.dd, img.get(), f));
    B not_visited(c.dd, bdd_not(c.dd, visited.get()));
    bdd_ptr frontier = bdd_and(c.dd, fresh.get(), not_visited.get());
    if (bdd_is_false(c.dd, frontier)) {
      bdd_free(c.dd, frontier);
      release();
      return nullptr;
    }
    visited.reset(bdd_or(c.dd, visited.get(), frontier));
    layers.push_back(frontier);
  }
}

static node_ptr eu_si_explain(const Ctx& c, node_ptr path, bdd_ptr f, bdd_ptr g_si,
                              bdd_ptr target) {
  B cube(c.dd, BddEnc_get_input_vars_cube(c.enc));
  B states(c.dd, bdd_forsome(c.dd, g_si, cube.get()));
  node_ptr p = eu_explain(c.fsm, c.enc, path, f, states.get());
  if (p == nullptr || states.get() == g_si) return p;
  bdd_ptr x = first(p);
  B xg(c.dd, bdd_and(c.dd, x, g_si));
  if (xg.get() == x) return p;
  bdd_ptr i = BddEnc_pick_one_input(c.enc, xg.get());
  B img(c.dd, BddFsm_get_constrained_forward_image(c.fsm, x, i));
  B there(c.dd, bdd_and(c.dd, img.get(), target));
  if (bdd_is_false(c.dd, there.get())) {
    bdd_free(c.dd, i);
    return p;
  }
  bdd_ptr t = BddEnc_pick_one_state(c.enc, there.get());
  return push(c, t, push(c, i, p));
}

node_ptr eg_explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, bdd_ptr g) {
  if (path == nullptr) return nullptr;
  Ctx c = ctx_of(fsm, enc);
  B si(c.dd, eg_si(fsm, g));
  B egg(c.dd, eg(fsm, g));
  if (!bdd_entailed(c.dd, first(path), egg.get())) return nullptr;
  B cube(c.dd, BddEnc_get_input_vars_cube(enc));
  B st(c.dd, bdd_forsome(c.dd, si.get(), cube.get()));
  B fairsi(c.dd, BddFsm_get_fair_states_inputs(fsm));
  JusticeList_ptr justice = BddFsm_get_justice(fsm);
  for (;;) {
    B start(c.dd, bdd_dup(first(path)));
    for (FairnessListIterator_ptr it = FairnessList_begin(FAIRNESS_LIST(justice));
         !FairnessListIterator_is_end(it); it = FairnessListIterator_next(it)) {
      B j(c.dd, JusticeList_get_p(justice, it));
      B sij(c.dd, bdd_and(c.dd, si.get(), j.get()));
      B target(c.dd, bdd_and(c.dd, sij.get(), fairsi.get()));
      node_ptr p = eu_si_explain(c, path, st.get(), target.get(), st.get());
      if (p != nullptr) path = p;
    }
    B pre(c.dd, ex(fsm, start.get()));
    B a(c.dd, bdd_and(c.dd, egg.get(), pre.get()));
    node_ptr to_pred = eu_explain(fsm, enc, path, egg.get(), a.get());
    node_ptr closed = ex_explain(fsm, enc, to_pred, start.get());
    if (closed != nullptr) return closed;
    if (to_pred != nullptr) drop_until(c, to_pred, path);
    path = ex_explain(fsm, enc, path, egg.get());
    if (path == nullptr) {
      ErrorMgr_internal_error(ERROR_MGR(KorvuEnv_get_value(c.env, ENV_ERROR_MANAGER)),
                              "eg_explain: witness_path == Nil");
    }
  }
}

static node_ptr explain_rec(const Ctx& c, node_ptr path, node_ptr n, node_ptr ctx);

static node_ptr then_explain(const Ctx& c, node_ptr extended, node_ptr n, node_ptr ctx) {
  if (extended == nullptr) return nullptr;
  node_ptr more = explain_rec(c, extended, n, ctx);
  return more != nullptr ? more : extended;
}

static node_ptr explain_and(const Ctx& c, node_ptr path, node_ptr n, node_ptr ctx) {
  B states(c.dd, eval_ctl_spec(c.fsm, c.enc, n, ctx));
  B meet(c.dd, bdd_and(c.dd, first(path), states.get()));
  if (bdd_is_false(c.dd, meet.get())) return nullptr;
  narrow_first(c, path, meet.release());
  // Each conjunct from its own copy of the first cell.
  node_ptr left_copy = push(c, bdd_dup(first(path)), cdr(path));
  node_ptr right_copy = push(c, bdd_dup(first(path)), cdr(path));
  node_ptr l = explain_rec(c, left_copy, car(n), ctx);
  node_ptr r = explain_rec(c, right_copy, cdr(n), ctx);
  const bool l_ext = l != nullptr && l != left_copy;
  const bool r_ext = r != nullptr && r != right_copy;
  if (!l_ext && !r_ext) {
    drop_until(c, left_copy, cdr(path));
    drop_until(c, right_copy, cdr(path));
    return path;
  }
  node_ptr keep = r_ext ? r : l;
  if (keep == r) {
    drop_until(c, l != nullptr ? l : left_copy, cdr(path));
  } else {
    drop_until(c, r != nullptr ? r : right_copy, cdr(path));
  }
  if (l_ext && r_ext && get_verbose_level(c.opts) > 2) {
    Logger_nlog(static_cast<Logger_ptr>(KorvuEnv_get_value(c.env, ENV_LOGGER)),
                static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(c.env, ENV_WFF_PRINTER)),
                "Warning: Witness generation terminated at branch point.\nWarning: Branch due to "
                "a conjunction.\nWarning: %N\n(Considering only extension of the right "
                "conjunct)\n",
                n);
  }
  // The copies replace the original first cell.
  bdd_free(c.dd, first(path));
  NodeMgr_free_node(c.nodes, path);
  return keep;
}

static node_ptr explain_rec(const Ctx& c, node_ptr path, node_ptr n, node_ptr ctx) {
  if (n == nullptr || path == nullptr) return nullptr;
  auto eval = [&](node_ptr f) { return B(c.dd, eval_ctl_spec(c.fsm, c.enc, f, ctx)); };
  node_ptr t = ExprMgr_true(EXPR_MGR(KorvuEnv_get_value(c.env, ENV_EXPR_MANAGER)));
  switch (node_get_type(n)) {
    case CONTEXT:
      return explain_rec(c, path, cdr(n), car(n));
    case EU: {
      B f = eval(car(n));
      B g = eval(cdr(n));
      return then_explain(c, eu_explain(c.fsm, c.enc, path, f.get(), g.get()), cdr(n), ctx);
    }
    case EX: {
      B f = eval(car(n));
      return then_explain(c, ex_explain(c.fsm, c.enc, path, f.get()), car(n), ctx);
    }
    case EG: {
      B f = eval(car(n));
      return eg_explain(c.fsm, c.enc, path, f.get());
    }
    case AU: {
      node_ptr f = car(n), g = cdr(n);
      node_ptr both = ExprMgr_and(EXPR_MGR(KorvuEnv_get_value(c.env, ENV_EXPR_MANAGER)), not_(c, f),
                                  not_(c, g));
      node_ptr any = ExprMgr_or(EXPR_MGR(KorvuEnv_get_value(c.env, ENV_EXPR_MANAGER)),
                                mk(c, EU, not_(c, g), both), mk(c, EG, not_(c, g)));
      return explain_rec(c, path, not_(c, any), ctx);
    }
    case AX:
      return explain_rec(c, path, not_(c, mk(c, EX, not_(c, car(n)))), ctx);
    case EF:
      return explain_rec(c, path, mk(c, EU, t, car(n)), ctx);
    case AF:
      return explain_rec(c, path, not_(c, mk(c, EG, not_(c, car(n)))), ctx);
    case AG:
      return explain_rec(c, path, not_(c, mk(c, EU, t, not_(c, car(n)))), ctx);
    case IMPLIES:
    case IFF:
    case OR:
    case NOT: {
      node_ptr l = explain_rec(c, path, car(n), ctx);
      if (l != nullptr) return l;
      return node_get_type(n) == NOT ? nullptr : explain_rec(c, path, cdr(n), ctx);
    }
    case AND:
      return explain_and(c, path, n, ctx);
    default:
      return nullptr;
  }
}

node_ptr explain(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr path, node_ptr formula,
                 node_ptr context) {
  Ctx c = ctx_of(fsm, enc);
  const int saved = korvu_yylineno;
  node_ptr r;
  try {
    r = explain_rec(c, path, formula, context);
  } catch (...) {
    korvu_yylineno = saved;
    throw;
  }
  korvu_yylineno = saved;
  return r;
}
