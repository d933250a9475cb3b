// Expression builders over shared nodes for the symbolic encodings of
// automata. The binary ones treat null as "no operand yet", so folds over a
// sequence nest to the left.
#ifndef TABRI_CORE_SUGAR_SUGAR_EXPR_PRIVATE_H
#define TABRI_CORE_SUGAR_SUGAR_EXPR_PRIVATE_H

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"

struct SugarExpr {
  NodeMgr_ptr nm;
  node_ptr mk(int kind, node_ptr l, node_ptr r) const { return NodeMgr_find_node(nm, kind, l, r); }
  node_ptr t() const { return mk(TRUE, nullptr, nullptr); }
  node_ptr f() const { return mk(FALSE, nullptr, nullptr); }
  node_ptr neg(node_ptr x) const { return mk(NOT, x, nullptr); }
  node_ptr next(node_ptr x) const { return mk(NEXT, x, nullptr); }
  node_ptr imp(node_ptr a, node_ptr b) const { return mk(IMPLIES, a, b); }
  node_ptr conj(node_ptr acc, node_ptr x) const {
    return acc == nullptr ? x : x == nullptr ? acc : mk(AND, acc, x);
  }
  node_ptr disj(node_ptr acc, node_ptr x) const { return acc == nullptr ? x : mk(OR, acc, x); }
  node_ptr cons(node_ptr x, node_ptr l) const { return NodeMgr_cons(nm, x, l); }
};

// The interned atom of name.
inline node_ptr sugar_atom(KorvuEnv_ptr env, const std::string& name) {
  auto* strings = utils_env_string_mgr(env);
  return NodeMgr_find_node(
      node_env_node_mgr(env), ATOM,
      reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name.c_str())), nullptr);
}

#endif
