/*
 * Walks a normalized expression from the children up and records, for the nodes it leaves, a pair
 * of the rewritten form and the condition that form needs. Plain nodes are rebuilt from their
 * children's pairs and join their conditions. An at-expression becomes a monitor whose defining
 * formula carries the conditions of both operands, so the root's pair holds the whole result. The
 * object is also the next-rewriter it extends: its visit function is swapped while an operand is
 * rewritten and must be swapped back. With check_only set, the same walk is a pure search that
 * adds nothing to the memo.
 */
#include "tabri/core/time/rewriters/AtExprRewriter.h"

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/rewriters/MasterWffRewriter.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/time/rewriters/AtExprRewriter_private.h"

namespace {

BaseNodeWalker_ptr walker(AtExprRewriter_ptr self) {
  return reinterpret_cast<BaseNodeWalker_ptr>(self);
}

bool is_at_expr(node_ptr n) {
  return n != nullptr && (node_get_type(n) == AT_NEXT || node_get_type(n) == AT_LAST);
}

node_ptr entry_of(AtExprRewriter_ptr self, node_ptr n) {
  return static_cast<node_ptr>(find_assoc(self->memo, n));
}

void record(AtExprRewriter_ptr self, node_ptr n, node_ptr rewritten, node_ptr condition) {
  // Makes the next search drop the nodes it knew to be free of at-expressions, since a new entry
  // can turn one of them into a rewritten node.
  ++self->memo_changes;
  insert_assoc(self->memo, n,
               NodeMgr_find_node(node_env_node_mgr(node_env_of(self)), CONS, rewritten, condition));
}

// The rewritten form and condition of a child; a child not walked is kept
// under TRUE.
void child_entry(AtExprRewriter_ptr self, node_ptr child, bool walked, node_ptr* rewritten,
                 node_ptr* condition) {
  // A null child or one without an entry also comes back unchanged under TRUE, so callers need no
  // case of their own for leaves.
  node_ptr entry = walked && child != nullptr ? entry_of(self, child) : nullptr;
  *rewritten = entry != nullptr ? car(entry) : child;
  *condition = entry != nullptr ? cdr(entry) : ExprMgr_true(wff_env_expr_mgr(node_env_of(self)));
}

// e2 as an LTL formula the engines accept: inputs and next() under
// temporal operators get monitors of their own.
node_ptr rewrite_condition(AtExprRewriter_ptr self, node_ptr e2) {
  KorvuEnv_ptr env = node_env_of(self);
  // The master rewriter lives for this call only, and is handed the same layer and hierarchy that
  // receive the monitors made here.
  BaseRewriter_ptr base = BASE_REWRITER(self);
  MasterWffRewriter_ptr master = MasterWffRewriter_create(env);
  Pair_ptr result;
  try {
    result = MasterWffRewriter_rewrite_formula(
        master, base_rewriter_get_symb_table(base), WFF_REWRITE_METHOD_STANDARD,
        WFF_REWRITER_REWRITE_INPUT_NEXT, base_rewriter_get_symb_layer(base),
        base_rewriter_get_flat_hierarchy(base), e2, LTLSPEC, true, false);
  } catch (...) {
    MasterWffRewriter_destroy(master);
    throw;
  }
  MasterWffRewriter_destroy(master);
  node_ptr rewritten = static_cast<node_ptr>(Pair_get_first(result));
  Pair_destroy(result);
  return rewritten;
}

void rewrite_at_expr(AtExprRewriter_ptr self, node_ptr node) {
  KorvuEnv_ptr env = node_env_of(self);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  BaseRewriter_ptr base = BASE_REWRITER(self);
  node_ptr e1, c1, e2, c2;
  // Both operands were left before this node, so their entries already exist and inner
  // at-expressions are monitors by now.
  child_entry(self, car(node), true, &e1, &c1);
  child_entry(self, cdr(node), true, &e2, &c2);

  node_ptr m = rewriter_monitor_for(env, node);
  base_rewriter_declare_state_var_monitor_for_expr(base, m, e1);

  // The walk below runs on this same object, so it needs the next-rewriter's visit function. Both
  // exits put this class's functions back; otherwise the rest of the outer walk would run the
  // wrong visit.
  next_rewriter_set_virtual_methods(NEXT_REWRITER(self));
  node_ptr next_result;
  try {
    next_result =
        NextRewriter_rewrite(NEXT_REWRITER(self), e1, base_rewriter_get_flat_hierarchy(base),
                             base_rewriter_get_symb_layer(base));
  } catch (...) {
    at_expr_rewriter_set_virtual_methods(self);
    throw;
  }
  at_expr_rewriter_set_virtual_methods(self);
  node_ptr e1r = car(next_result);
  // Whatever e1 needed for its own at-expressions and whatever the next-rewriter added must hold
  // together for e1r to have its meaning.
  node_ptr d1 = ExprMgr_and_nil(exprs, c1, cdr(next_result));

  node_ptr e2r = rewrite_condition(self, e2);
  // The new forms are entered as their own result: a search then skips them, and a later visit
  // does not rewrite them again.
  record(self, e1r, e1r, d1);
  record(self, e2r, e2r, c2);

  node_ptr next_m = Wff_make_next(nodes, m);
  node_ptr changes = ExprMgr_notequal(exprs, m, next_m, nullptr);
  node_ptr a;
  node_ptr b;
  // The monitor looks one step ahead: if e2 holds at i+1, m at i is e1 at i+1, and m may change
  // from i to i+1 only then. With e2 at steps 2 and 5 and e1 being 7 and 9 there, m is 7 at steps
  // 0 and 1, and 9 at steps 2 to 4.
  if (node_get_type(node) == AT_NEXT) {
    node_ptr then_e2 = Wff_make_opnext(nodes, e2r);
    a = Wff_make_implies(nodes, then_e2,
                         ExprMgr_equal(exprs, m, Wff_make_next(nodes, e1r), nullptr));
    b = Wff_make_implies(nodes, changes, then_e2);
  } else {
    // Here the value is stored one step later: with e2 at step 2 and e1 being 7 there, m is 7 from
    // step 3 until the step after the next e2. Before the first e2, m keeps an initial value that
    // these formulas leave open.
    a = Wff_make_implies(nodes, e2r, ExprMgr_equal(exprs, next_m, e1r, nullptr));
    b = Wff_make_implies(nodes, changes, e2r);
  }
  node_ptr definition =
      ExprMgr_and_nil(exprs, ExprMgr_and_nil(exprs, Wff_make_and(nodes, a, b), d1), c2);
  // Globally is needed because both implications speak of a single step. The operands' conditions
  // go inside, so a parent has one condition to pass on.
  record(self, node, m, Wff_make_globally(nodes, definition));
}

int at_expr_rewriter_visit_node(BaseNodeWalker_ptr w, node_ptr node, int visit_type) {
  AtExprRewriter_ptr self = AT_EXPR_REWRITER(w);
  if (visit_type == BNW_BEFORE) {
    node_ptr entry = node != nullptr ? entry_of(self, node) : nullptr;
    if (entry != nullptr) {
      // A shared subexpression is rewritten once; its parents read the same entry.
      if (!self->check_only) return BNW_SKIP;
      // An entry that maps a node to itself means nothing to replace, while any other entry means
      // the node stands for something rewritten.
      if (car(entry) == node) return BNW_SKIP;
      self->found = true;
      return BNW_STOP;
    }
    if (self->check_only && node != nullptr && self->checked->count(node) != 0) return BNW_SKIP;
    if (self->check_only && is_at_expr(node)) {
      self->found = true;
      return BNW_STOP;
    }
    return BNW_CONTINUE;
  }
  // The walk stops at the first at-expression: a node left is free of them.
  if (self->check_only && node != nullptr) self->checked->insert(node);
  if (self->check_only || node == nullptr) return BNW_CONTINUE;
  if (is_at_expr(node)) {
    rewrite_at_expr(self, node);
    return BNW_CONTINUE;
  }
  // Only the children the walker descends into are replaced; the code tells the rebuild which
  // sides those are.
  const int code = w->get_children_code(node);
  node_ptr l, cl, r, cr;
  child_entry(self, car(node), (code & BNW_LEFT) != 0, &l, &cl);
  child_entry(self, cdr(node), (code & BNW_RIGHT) != 0, &r, &cr);
  ExprMgr_ptr exprs = wff_env_expr_mgr(node_env_of(self));
  record(self, node, rewriter_rebuild(node_env_of(self), node, code, l, r),
         ExprMgr_and_nil(exprs, cl, cr));
  return BNW_CONTINUE;
}

void at_expr_rewriter_finalize(Object_ptr object, void*) {
  at_expr_rewriter_deinit(AT_EXPR_REWRITER(object));
  MMfree(object);
}

}  // namespace

void at_expr_rewriter_init(AtExprRewriter_ptr self, KorvuEnv_ptr env, const char* name) {
  // The parent's initialisation comes first, as this class's functions must be the ones left
  // installed at the end.
  next_rewriter_init(NEXT_REWRITER(self), env, name);
  self->memo = new_assoc();
  self->checked = new std::unordered_set<node_ptr>;
  self->memo_changes = 0;
  self->checked_at = 0;
  self->check_only = false;
  self->found = false;
  at_expr_rewriter_set_virtual_methods(self);
}

void at_expr_rewriter_deinit(AtExprRewriter_ptr self) {
  // Frees the table and the set only; the parent part goes last.
  free_assoc(self->memo);
  delete self->checked;
  next_rewriter_deinit(NEXT_REWRITER(self));
}

void at_expr_rewriter_set_virtual_methods(AtExprRewriter_ptr self) {
  OBJECT(self)->finalize = at_expr_rewriter_finalize;
  walker(self)->visit = at_expr_rewriter_visit_node;
}

AtExprRewriter_ptr AtExprRewriter_create(KorvuEnv_ptr env) {
  AtExprRewriter_ptr self = ALLOC(AtExprRewriter_TAG, 1);
  at_expr_rewriter_init(self, env, "AtExprRewriter");
  return self;
}

void AtExprRewriter_destroy(AtExprRewriter_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

node_ptr AtExprRewriter_rewrite(AtExprRewriter_ptr self, node_ptr expr, FlatHierarchy_ptr fh,
                                SymbLayer_ptr layer) {
  KorvuEnv_ptr env = node_env_of(self);
  // The hierarchy goes in before the layer, because a change of layer extracts the ranges again
  // from whichever hierarchy is then set.
  base_rewriter_set_flat_hierarchy(BASE_REWRITER(self), fh);
  base_rewriter_set_symb_layer(BASE_REWRITER(self), layer);
  // Entries of an earlier call would make the walk skip nodes, and so skip declaring their
  // monitors in the present layer and hierarchy.
  free_assoc(self->memo);
  self->memo = new_assoc();
  ++self->memo_changes;
  self->check_only = false;
  self->found = false;
  auto* normalizer = node_env_normalizer(env);
  node_ptr e = MasterNormalizer_normalize_node(normalizer, expr);
  BaseNodeWalker_walk(walker(self), e);
  node_ptr entry = e != nullptr ? entry_of(self, e) : nullptr;
  // Without an entry, as for a null expression, the answer is the expression itself with a null
  // condition.
  return entry != nullptr ? entry : NodeMgr_find_node(node_env_node_mgr(env), CONS, e, nullptr);
}

void AtExprRewriter_forget_searches(AtExprRewriter_ptr self) {
  ++self->memo_changes;
}

bool AtExprRewriter_is_rewriting_needed(AtExprRewriter_ptr self, node_ptr expr) {
  // The mode is restored on both exits, so a search leaves the object ready for a rewrite.
  const bool saved = self->check_only;
  // Equal counters mean that no entry was added and nothing was forgotten since the last search,
  // so its results still hold.
  if (self->checked_at != self->memo_changes) {
    self->checked->clear();
    self->checked_at = self->memo_changes;
  }
  self->check_only = true;
  self->found = false;
  try {
    BaseNodeWalker_walk(walker(self), expr);
  } catch (...) {
    self->check_only = saved;
    throw;
  }
  self->check_only = saved;
  return self->found;
}
