/*
 * Removes at-expressions from a formula before the core rewriting sees it. Init runs the core
 * init, saves two of its operations and installs wrappers that do the at-expression work and then
 * call the saved ones. The wrappers share one at-expression walker, whose searches are kept only
 * while the same rewriting goes on. A new rewriting or a separate question clears them.
 */
#include "tabri/core/time/rewriters/WffAtExprRewriter.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/time/rewriters/AtExprRewriter.h"

// The parent must stay the first member, because the cast macros treat one pointer as either type.
struct WffAtExprRewriter_TAG {
  WffRewriterBase_TAG __parent__;
  // Owned, and destroyed in deinit.
  AtExprRewriter_ptr at_expr;
  // The core rewriter's operations, which run after the at-expressions are
  // gone.
  int (*core_rewrite_formula)(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr* expr);
  bool (*core_is_rewriting_needed)(WffRewriterBase_ptr self, SymbTable_ptr st,
                                   WffRewriterExpectedProperty kind, node_ptr expr,
                                   node_ptr context);
  // The rewriting under way, whose formula's nodes the at-expression
  // searches may keep: a search within another forgets them first.
  const WffRewrite* round;
  // Compared along with round, because a later rewriting may be placed at the address of a
  // finished one.
  const WffRewriteMemo* round_memo;
};

namespace {

// The walker returns a pair of rewritten formula and condition. With a condition c and a formula
// f, the core rewriter receives c -> f; when c is null or true it receives f alone. The result is
// written through expr, so the caller sees it as well.
int wff_at_expr_rewriter_rewrite_formula(WffRewriterBase_ptr base, WffRewrite* rw, node_ptr* expr) {
  WffAtExprRewriter_ptr self = WFF_AT_EXPR_REWRITER(base);
  if (rw != self->round || rw->memo != self->round_memo) {
    AtExprRewriter_forget_searches(self->at_expr);
    self->round = rw;
    self->round_memo = rw->memo;
  }
  if (AtExprRewriter_is_rewriting_needed(self->at_expr, *expr)) {
    node_ptr result = AtExprRewriter_rewrite(self->at_expr, *expr, rw->fh, rw->layer);
    auto* exprs = wff_env_expr_mgr(node_env_of(self));
    node_ptr condition = cdr(result);
    *expr = condition == nullptr || ExprMgr_is_true(exprs, condition)
                ? car(result)
                : Wff_make_implies(node_env_node_mgr(node_env_of(self)), condition, car(result));
  }
  return self->core_rewrite_formula(base, rw, expr);
}

bool wff_at_expr_rewriter_is_rewriting_needed(WffRewriterBase_ptr base, SymbTable_ptr st,
                                              WffRewriterExpectedProperty kind, node_ptr expr,
                                              node_ptr context) {
  WffAtExprRewriter_ptr self = WFF_AT_EXPR_REWRITER(base);
  // A question of its own, asked before a rewriting.
  AtExprRewriter_forget_searches(self->at_expr);
  self->round = nullptr;
  self->round_memo = nullptr;
  return AtExprRewriter_is_rewriting_needed(self->at_expr, expr) ||
         self->core_is_rewriting_needed(base, st, kind, expr, context);
}

void wff_at_expr_rewriter_finalize(Object_ptr object, void*) {
  wff_at_expr_rewriter_deinit(WFF_AT_EXPR_REWRITER(object));
  MMfree(object);
}

// A copy has an at-expression walker of its own.
Object_ptr wff_at_expr_rewriter_copy(const Object_ptr object) {
  WffAtExprRewriter_ptr self = WFF_AT_EXPR_REWRITER(object);
  WffAtExprRewriter_ptr copy = ALLOC(WffAtExprRewriter_TAG, 1);
  wff_rewriter_base_copy_aux(WFF_REWRITER_BASE(self), WFF_REWRITER_BASE(copy));
  // Taken from the saved fields, because the operations in the base of self are the wrappers by
  // now and would end up calling themselves.
  copy->core_rewrite_formula = self->core_rewrite_formula;
  copy->core_is_rewriting_needed = self->core_is_rewriting_needed;
  copy->at_expr = AtExprRewriter_create(node_env_of(self));
  // The new walker has no searches yet, so the copy starts outside any rewriting.
  copy->round = nullptr;
  copy->round_memo = nullptr;
  return OBJECT(copy);
}

}  // namespace

void WffAtExprRewriterPkg_init(KorvuEnv_ptr env) {
  // The core constructor leaves the registry first, so that this rewriter takes its place instead
  // of standing beside it.
  WffPkg_unregister_rewriter(env, WffRewriterCore_create);
  WffPkg_register_rewriter(env, WffAtExprRewriter_create);
}

void WffAtExprRewriterPkg_quit(KorvuEnv_ptr) {}

void wff_at_expr_rewriter_init(WffAtExprRewriter_ptr self, KorvuEnv_ptr env) {
  WffRewriterBase_ptr base = WFF_REWRITER_BASE(self);
  // The count includes both ends: kinds 10 to 14 would give 14 - 10 + 1 = 5.
  wff_rewriter_core_init(base, env, "Wff At-expr rewriter", NODE_KIND_CORE_FIRST,
                         NODE_KIND_CORE_LAST - NODE_KIND_CORE_FIRST + 1, true);
  // These two must be saved after the core init has filled them and before the wrappers replace
  // them below; otherwise a wrapper would call itself without end.
  self->core_rewrite_formula = base->rewrite_formula;
  self->core_is_rewriting_needed = base->is_rewriting_needed;
  self->at_expr = AtExprRewriter_create(env);
  self->round = nullptr;
  self->round_memo = nullptr;
  OBJECT(self)->finalize = wff_at_expr_rewriter_finalize;
  OBJECT(self)->copy = wff_at_expr_rewriter_copy;
  base->rewrite_formula = wff_at_expr_rewriter_rewrite_formula;
  base->is_rewriting_needed = wff_at_expr_rewriter_is_rewriting_needed;
}

void wff_at_expr_rewriter_deinit(WffAtExprRewriter_ptr self) {
  if (self->at_expr != nullptr) AtExprRewriter_destroy(self->at_expr);
  self->at_expr = nullptr;
  wff_rewriter_base_deinit(WFF_REWRITER_BASE(self));
}

NodeWalker_ptr WffAtExprRewriter_create(KorvuEnv_ptr env) {
  WffAtExprRewriter_ptr self = ALLOC(WffAtExprRewriter_TAG, 1);
  wff_at_expr_rewriter_init(self, env);
  return NODE_WALKER(self);
}

void WffAtExprRewriter_destroy(NodeWalker_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
