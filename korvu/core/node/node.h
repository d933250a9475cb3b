// Expression nodes: every expression, formula, type, declaration and model
// section is a tree of these. A node has a kind and at most two children (or
// leaf payloads); shared nodes are hash-consed by the node manager so that
// equal trees are the same pointer, fresh nodes are private and mutable.
#ifndef KORVU_CORE_NODE_NODE_H
#define KORVU_CORE_NODE_NODE_H

#include <cstdint>

#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/EnvObject.h"

typedef struct node_TAG* node_ptr;

// One record per node. The manager owns the memory; nobody else frees it.
struct node_TAG {
  node_ptr link;  // next in the hash bucket (shared) or in the free list
  int16_t type;
  int32_t lineno;
  node_ptr left;   // first child or leaf payload
  node_ptr right;  // second child or second payload
  void* extra;     // cleared by NodeMgr_find_node; left as found otherwise
};

typedef struct NodeMgr_TAG* NodeMgr_ptr;

#define NODE_MGR(x) (reinterpret_cast<NodeMgr_ptr>(x))

// Payload conversions. Integers stored in a child are read back as 32 bits.
#define NODE_PTR(x) (reinterpret_cast<node_ptr>(x))
#define NODE_FROM_INT(i) (reinterpret_cast<node_ptr>(static_cast<intptr_t>(i)))
#define NODE_TO_INT(n) (static_cast<int>(reinterpret_cast<intptr_t>(n)))
#define PTR_FROM_INT(type, i) (reinterpret_cast<type>(static_cast<intptr_t>(i)))
#define PTR_TO_INT(p) (static_cast<int>(reinterpret_cast<intptr_t>(p)))

// The all-ones pointer, used by some callers as "no value".
#define NODE_NO_VALUE (reinterpret_cast<node_ptr>(~static_cast<uintptr_t>(0)))

inline node_ptr car(node_ptr n) {
  return n->left;
}
inline node_ptr cdr(node_ptr n) {
  return n->right;
}
inline node_ptr caar(node_ptr n) {
  return n->left->left;
}
inline node_ptr cadr(node_ptr n) {
  return n->right->left;
}  // car(cdr(n))
inline node_ptr cdar(node_ptr n) {
  return n->left->right;
}  // cdr(car(n))
inline node_ptr cddr(node_ptr n) {
  return n->right->right;
}
inline void setcar(node_ptr n, node_ptr v) {
  n->left = v;
}
inline void setcdr(node_ptr n, node_ptr v) {
  n->right = v;
}
inline int node_get_type(node_ptr n) {
  return n->type;
}
inline void node_set_type(node_ptr n, int kind) {
  n->type = static_cast<int16_t>(kind);
}
inline int node_get_lineno(node_ptr n) {
  return n->lineno;
}
inline void node_set_lineno(node_ptr n, int line) {
  n->lineno = line;
}
inline int node_get_int(node_ptr n) {
  return NODE_TO_INT(n->left);
}
inline void* node_get_extra(node_ptr n) {
  return n->extra;
}
inline void node_set_extra(node_ptr n, void* extra) {
  n->extra = extra;
}

// The model-language scanner's line counter; new nodes are stamped with it.
extern int korvu_yylineno;

// ---------------------------------------------------------------------------
// Node manager (environment key "+%_node_manager")

NodeMgr_ptr NodeMgr_create(KorvuEnv_ptr env);
void NodeMgr_destroy(NodeMgr_ptr self);

node_ptr NodeMgr_find_node(NodeMgr_ptr self, int kind, node_ptr left, node_ptr right);
node_ptr NodeMgr_find_atom(NodeMgr_ptr self, node_ptr node);
node_ptr NodeMgr_new_node(NodeMgr_ptr self, int kind, node_ptr left, node_ptr right);
node_ptr NodeMgr_new_lined_node(NodeMgr_ptr self, int kind, node_ptr left, node_ptr right,
                                int line);
node_ptr NodeMgr_cons(NodeMgr_ptr self, node_ptr element, node_ptr rest);
void NodeMgr_free_node(NodeMgr_ptr self, node_ptr node);
void NodeMgr_self_check(NodeMgr_ptr self, bool deep);

node_ptr Node_find_boolean_type(NodeMgr_ptr self);
node_ptr Node_find_integer_type(NodeMgr_ptr self);
node_ptr Node_find_real_type(NodeMgr_ptr self);
node_ptr Node_find_clock_type(NodeMgr_ptr self);
node_ptr Node_find_error_type(NodeMgr_ptr self);

bool node_is_failure(node_ptr node);
bool node_is_leaf(node_ptr node);
bool Node_is_symbol(node_ptr node);
bool Node_is_relation(node_ptr node);
bool Node_is_temporal_op(node_ptr node);
// An integer written as a constant, with its sign (5000, -5000, - - 2): its
// value in *value. Names of constants and constant expressions do not
// count.
bool Node_is_signed_number(node_ptr node, long long* value);

// ---------------------------------------------------------------------------
// Lists of CONS cells. A list is its first cell, null is the empty list and
// elements are compared by pointer. Every cell created here is fresh.

typedef node_ptr (*NPFN)(node_ptr);
typedef node_ptr (*NPFNN)(node_ptr, node_ptr);
typedef void (*VPFN)(node_ptr);

node_ptr new_list();
node_ptr copy_list(NodeMgr_ptr mgr, node_ptr l);
node_ptr reverse(node_ptr l);
node_ptr reverse_ns(NodeMgr_ptr mgr, node_ptr l);
void free_list(NodeMgr_ptr mgr, node_ptr l);
bool is_list_empty(node_ptr l);
int llength(node_ptr l);
bool in_list(node_ptr e, node_ptr l);
node_ptr last(node_ptr l);
bool Node_is_conslist(node_ptr l);
node_ptr Node_conslist_add(NodeMgr_ptr mgr, node_ptr l, node_ptr e);
node_ptr Node_conslist_remove(NodeMgr_ptr mgr, node_ptr l, node_ptr e);
node_ptr node_subtract(NodeMgr_ptr mgr, node_ptr s, node_ptr l);
node_ptr append(node_ptr l1, node_ptr l2);
node_ptr append_ns(NodeMgr_ptr mgr, node_ptr l1, node_ptr l2);
node_ptr map(NodeMgr_ptr mgr, NPFN fn, node_ptr l);
node_ptr map_param(NodeMgr_ptr mgr, NPFNN fn, node_ptr l, node_ptr p);
node_ptr map2(NodeMgr_ptr mgr, NPFNN fn, node_ptr l1, node_ptr l2);
node_ptr odd_elements(NodeMgr_ptr mgr, node_ptr l);
node_ptr even_elements(NodeMgr_ptr mgr, node_ptr l);
void walk(VPFN fn, node_ptr l);
void swap_nodes(node_ptr* a, node_ptr* b);

// ---------------------------------------------------------------------------
// Package start-up: the node manager and the four master walkers (wff,
// indenting wff and s-expression printers, normalizer).

void node_init(KorvuEnv_ptr env);
void node_quit(KorvuEnv_ptr env);
void node_pkg_init(KorvuEnv_ptr env);
void node_pkg_quit(KorvuEnv_ptr env);

#endif
