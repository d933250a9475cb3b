// Building and taking apart instance contexts.

#include "korvu/core/compile/compile.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"

// Prefixes names with an instance context and strips the last step off again. Concatenation
// recurses down the left side of a name and rebuilds it around the prefixed leftmost part; popping
// walks down the same side to the nearest DOT that has a context.
static node_ptr ctx_normalize(KorvuEnv_ptr env, node_ptr n) {
  auto* norm = node_env_normalizer(env);
  return MasterNormalizer_normalize_node(norm, n);
}

node_ptr CompileFlatten_concat_contexts(KorvuEnv_ptr env, node_ptr context, node_ptr name) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  if (name == nullptr) return ctx_normalize(env, context);
  const int kind = node_get_type(name);
  // A DOT with a null left side has an open context slot, which the given context fills: (null).x
  // in c becomes c.x.
  if (kind == DOT && car(name) == nullptr) {
    return ctx_normalize(env, NodeMgr_find_node(nmgr, DOT, context, cdr(name)));
  }
  if (kind == ATOM || kind == NUMBER) {
    return ctx_normalize(env, NodeMgr_find_node(nmgr, DOT, context, name));
  }
  // Only the left side takes the context: a[i] in c becomes (c.a)[i], with the index left
  // unprefixed. The right side of a BIT goes in as it stands, without passing through the
  // normaliser.
  node_ptr left = CompileFlatten_concat_contexts(env, context, car(name));
  node_ptr right = kind == BIT ? cdr(name) : ctx_normalize(env, cdr(name));
  return NodeMgr_find_node(nmgr, kind, left, right);
}

node_ptr CompileFlatten_pop_context(KorvuEnv_ptr env, node_ptr name) {
  for (node_ptr n = name; n != nullptr; n = car(n)) {
    const int kind = node_get_type(n);
    if (kind == ATOM || node_is_leaf(n)) return nullptr;
    // For (c.a)[1] the loop steps over the ARRAY, reaches c.a and returns c. A DOT with a null
    // left side ends the walk with null.
    if (kind == DOT && car(n) != nullptr) return ctx_normalize(env, car(n));
    if (kind != DOT && kind != ARRAY && kind != BIT) return nullptr;
  }
  return nullptr;
}
