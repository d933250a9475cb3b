#include "tesk/core/utils/TeskNode.h"

#include "korvu/core/compile/compile.h"
#include "korvu/core/node/node_env.h"
#include "tesk/core/parser/tesk_node_kinds.h"

node_ptr TeskNode_pop_context(KorvuEnv_ptr env, node_ptr name) {
  return CompileFlatten_pop_context(env, name);
}

node_ptr TeskNode_concat_contexts(KorvuEnv_ptr env, node_ptr context, node_ptr name) {
  if (context == nullptr) return name;
  return CompileFlatten_concat_contexts(env, context, name);
}

node_ptr TeskNode_concat_contexts_without_normalization(KorvuEnv_ptr env, node_ptr context,
                                                        node_ptr name) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  if (name == nullptr) return context;
  const int kind = node_get_type(name);
  if (kind == DOT && car(name) == nullptr) return NodeMgr_find_node(nmgr, DOT, context, cdr(name));
  if (kind == ATOM || kind == NUMBER) return NodeMgr_find_node(nmgr, DOT, context, name);
  return NodeMgr_find_node(nmgr, kind,
                           TeskNode_concat_contexts_without_normalization(env, context, car(name)),
                           cdr(name));
}

static node_ptr remove_nil_context_symbol(KorvuEnv_ptr env, node_ptr name) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  const int kind = node_get_type(name);
  if (kind == DOT) {
    node_ptr ctx = car(name);
    if (ctx == nullptr) return cdr(name);
    if (node_get_type(ctx) == ATOM) return name;
    return CompileFlatten_concat_contexts(env, remove_nil_context_symbol(env, ctx), cdr(name));
  }
  if (kind == ARRAY && car(name) != nullptr && node_get_type(car(name)) != ATOM) {
    return NodeMgr_find_node(nmgr, ARRAY, remove_nil_context_symbol(env, car(name)), cdr(name));
  }
  return name;
}

node_ptr TeskNode_remove_nil_context_from_expr(KorvuEnv_ptr env, node_ptr expr) {
  if (expr == nullptr || node_get_type(expr) == ATOM || node_is_leaf(expr)) return expr;
  if (node_get_type(expr) == DOT) return remove_nil_context_symbol(env, expr);
  if (node_get_type(expr) == TESK_DIRECTED_PORT) {
    node_ptr right = TeskNode_remove_nil_context_from_expr(env, cdr(expr));
    if (right == cdr(expr)) return expr;
    return NodeMgr_find_node(node_env_node_mgr(env), TESK_DIRECTED_PORT, car(expr), right);
  }
  node_ptr left = TeskNode_remove_nil_context_from_expr(env, car(expr));
  node_ptr right = TeskNode_remove_nil_context_from_expr(env, cdr(expr));
  if (left == car(expr) && right == cdr(expr)) return expr;
  if (node_get_type(expr) == ARRAY) left = remove_nil_context_symbol(env, left);
  return NodeMgr_find_node(node_env_node_mgr(env), node_get_type(expr), left, right);
}

node_ptr Tesk_get_atom_from_symbol(node_ptr name) {
  for (node_ptr n = name; n != nullptr;) {
    const int kind = node_get_type(n);
    if (kind == ATOM) return n;
    if (node_is_leaf(n)) return nullptr;
    n = kind == ARRAY ? car(n) : cdr(n);
  }
  return nullptr;
}

node_ptr TeskNode_substitute(NodeMgr_ptr nmgr, node_ptr expr, node_ptr old, node_ptr repl) {
  if (expr == nullptr) return nullptr;
  if (expr == old) return repl;
  const int kind = node_get_type(expr);
  if (kind == ATOM || node_is_leaf(expr)) return expr;
  node_ptr left = car(expr);
  node_ptr right = cdr(expr);
  if (kind == TESK_DIRECTED_PORT) {
    right = TeskNode_substitute(nmgr, right, old, repl);
  } else if (kind == DOT && right != nullptr &&
             (node_get_type(right) == ATOM || node_is_leaf(right))) {
    left = TeskNode_substitute(nmgr, left, old, repl);
  } else {
    left = TeskNode_substitute(nmgr, left, old, repl);
    right = TeskNode_substitute(nmgr, right, old, repl);
  }
  if (left == car(expr) && right == cdr(expr)) return expr;
  return NodeMgr_find_node(nmgr, kind, left, right);
}
