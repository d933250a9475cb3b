// The expression manager's record and the helpers its source files share.
#ifndef KORVU_CORE_WFF_EXPR_MGR_PRIVATE_H
#define KORVU_CORE_WFF_EXPR_MGR_PRIVATE_H

#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/wff/ExprMgr.h"

struct ExprMgr_TAG {
  EnvObject_TAG __parent__;
  NodeMgr_ptr nodes;
  ErrorMgr_ptr errors;
  WordNumberMgr_ptr words;
  Expr_ptr expr_true;
  Expr_ptr expr_false;
};

inline bool expr_is_int(node_ptr e) {
  return e != nullptr && node_get_type(e) == NUMBER;
}
inline bool expr_is_word(node_ptr e) {
  return e != nullptr &&
         (node_get_type(e) == NUMBER_UNSIGNED_WORD || node_get_type(e) == NUMBER_SIGNED_WORD);
}
inline bool expr_is_uword(node_ptr e) {
  return e != nullptr && node_get_type(e) == NUMBER_UNSIGNED_WORD;
}
inline bool expr_is_sword(node_ptr e) {
  return e != nullptr && node_get_type(e) == NUMBER_SIGNED_WORD;
}
inline WordNumber_ptr expr_word(node_ptr e) {
  return reinterpret_cast<WordNumber_ptr>(car(e));
}
inline bool expr_same_kind_words(node_ptr a, node_ptr b) {
  return expr_is_word(a) && expr_is_word(b) && node_get_type(a) == node_get_type(b);
}

inline Expr_ptr expr_node(const ExprMgr_TAG* self, int kind, node_ptr a, node_ptr b) {
  return NodeMgr_find_node(self->nodes, kind, a, b);
}
inline Expr_ptr expr_word_node(const ExprMgr_TAG* self, int kind, WordNumber_ptr w) {
  return NodeMgr_find_node(self->nodes, kind, reinterpret_cast<node_ptr>(w), nullptr);
}

// A constant operand reduced through the symbol table (defines, parameters
// and constant arithmetic), or the operand itself when it already is a
// number or word constant or when no reduction is available.
node_ptr expr_resolve_number(const ExprMgr_TAG* self, SymbTable_ptr st, node_ptr e);

#endif
