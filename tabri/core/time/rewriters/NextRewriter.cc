/*
 * Swaps next expressions for monitor variables in one bottom-up walk and pairs the rewritten
 * formula with G over the defining equations. A rewrite call sets the hierarchy and layer, empties
 * the memo, normalizes the formula and then walks it. The walk puts its results in the memo, where
 * parent nodes find those of their children. The memo serves one call, while the equations stay
 * with the rewriter.
 */
#include "tabri/core/time/rewriters/NextRewriter.h"

#include <cstdio>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/time/rewriters/NextRewriter_private.h"

namespace {

BaseNodeWalker_ptr walker(NextRewriter_ptr self) {
  return reinterpret_cast<BaseNodeWalker_ptr>(self);
}

// Null stands both for an absent child and for a node without a result yet.
node_ptr rewritten(NextRewriter_ptr self, node_ptr n) {
  return n == nullptr ? nullptr : static_cast<node_ptr>(find_assoc(self->memo, n));
}

int next_rewriter_visit_node(BaseNodeWalker_ptr w, node_ptr node, int visit_type) {
  NextRewriter_ptr self = NEXT_REWRITER(w);
  switch (visit_type) {
    case BNW_BEFORE:
      // A node shared by several parents is rewritten once; later visits skip its whole subtree.
      return node != nullptr && find_assoc(self->memo, node) != nullptr ? BNW_SKIP : BNW_CONTINUE;
    case BNW_AFTER: {
      if (node == nullptr) return BNW_CONTINUE;
      KorvuEnv_ptr env = node_env_of(self);
      node_ptr result;
      if (node_get_type(node) == NEXT) {
        result = rewriter_monitor_for(env, node);
        base_rewriter_declare_state_var_monitor_for_expr(BASE_REWRITER(self), result, node);
        // The equation keeps the original node. For next(next(x)) the inner next gets its own
        // monitor first, yet the outer equation still reads monitor = next(next(x)).
        auto* exprs = wff_env_expr_mgr(env);
        self->equations =
            ExprMgr_and_nil(exprs, ExprMgr_equal(exprs, result, node, nullptr), self->equations);
      } else {
        const int code = w->get_children_code(node);
        result = rewriter_rebuild(env, node, code, rewritten(self, car(node)),
                                  rewritten(self, cdr(node)));
      }
      insert_assoc(self->memo, node, result);
      return BNW_CONTINUE;
    }
    default:
      fprintf(stdout, "unknown visit type");
      UTIL_REACHED_INVALID_CODE();
  }
}

void next_rewriter_finalize(Object_ptr object, void*) {
  next_rewriter_deinit(NEXT_REWRITER(object));
  MMfree(object);
}

}  // namespace

node_ptr rewriter_rebuild(KorvuEnv_ptr env, node_ptr node, int children_code, node_ptr left,
                          node_ptr right) {
  // A field the children code does not name is kept as it is, since it may hold something other
  // than a node.
  node_ptr l = (children_code & BNW_LEFT) != 0 ? left : car(node);
  node_ptr r = (children_code & BNW_RIGHT) != 0 ? right : cdr(node);
  if (l == car(node) && r == cdr(node)) return node;
  return NodeMgr_find_node(node_env_node_mgr(env), node_get_type(node), l, r);
}

// The name comes from the text of the expression, so the same expression leads to the same monitor
// in later calls too.
node_ptr rewriter_monitor_for(KorvuEnv_ptr env, node_ptr expr) {
  return NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr,
                           Compile_Util_symbol_from_expr(env, expr, "\"__", "__\""));
}

void next_rewriter_init(NextRewriter_ptr self, KorvuEnv_ptr env, const char* name) {
  base_rewriter_init(BASE_REWRITER(self), env, name);
  self->memo = nullptr;
  self->equations = nullptr;
  next_rewriter_set_virtual_methods(self);
}

void next_rewriter_deinit(NextRewriter_ptr self) {
  if (self->memo != nullptr) free_assoc(self->memo);
  self->memo = nullptr;
  base_rewriter_deinit(BASE_REWRITER(self));
}

void next_rewriter_set_virtual_methods(NextRewriter_ptr self) {
  OBJECT(self)->finalize = next_rewriter_finalize;
  walker(self)->visit = next_rewriter_visit_node;
}

NextRewriter_ptr NextRewriter_create(KorvuEnv_ptr env, const char* name) {
  NextRewriter_ptr self = ALLOC(NextRewriter_TAG, 1);
  next_rewriter_init(self, env, name);
  return self;
}

void NextRewriter_destroy(NextRewriter_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

node_ptr NextRewriter_rewrite(NextRewriter_ptr self, node_ptr expr, FlatHierarchy_ptr fh,
                              SymbLayer_ptr layer) {
  KorvuEnv_ptr env = node_env_of(self);
  base_rewriter_set_flat_hierarchy(BASE_REWRITER(self), fh);
  base_rewriter_set_symb_layer(BASE_REWRITER(self), layer);
  if (self->memo == nullptr) {
    self->memo = new_assoc();
  } else {
    // An old hit would skip the node, and its monitor would never be declared in the new layer.
    clear_assoc(self->memo);
  }
  auto* normalizer = node_env_normalizer(env);
  node_ptr e = MasterNormalizer_normalize_node(normalizer, expr);
  BaseNodeWalker_walk(walker(self), e);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr g = self->equations == nullptr ? nullptr : Wff_make_globally(nodes, self->equations);
  // The memo is keyed by the normalized node, so the result is looked up under e and not under
  // expr.
  return NodeMgr_find_node(nodes, CONS, rewritten(self, e), g);
}
