// Walkers that search an expression for a sub-expression of a given type.
#ifndef KORVU_CORE_COMPILE_TYPE_CHECKING_TYPE_IN_EXPR_WALKERS_TYPE_IN_EXPR_BASE_H
#define KORVU_CORE_COMPILE_TYPE_CHECKING_TYPE_IN_EXPR_WALKERS_TYPE_IN_EXPR_BASE_H

#include "korvu/core/compile/type_checking/TypeChecker_private.h"

typedef struct TypeInExprBase_TAG* TypeInExprBase_ptr;
#define TYPE_IN_EXPR_BASE(x) (reinterpret_cast<TypeInExprBase_ptr>(x))

struct TypeInExprBase_TAG {
  NodeWalker_TAG __parent__;
  TypeChecker_ptr type_checker;
  node_ptr (*find_type_in_expr)(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                                SymbType_ptr type);
};

void type_in_expr_base_init(TypeInExprBase_ptr self, TypeChecker_ptr tc, const char* name, int low,
                            size_t num, bool handle_null);
void type_in_expr_base_deinit(TypeInExprBase_ptr self);
node_ptr TypeInExprBase_find_type_in_expr(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                                          SymbType_ptr type);
void TypeInExprBase_destroy(TypeInExprBase_ptr self);
TypeChecker_ptr type_in_expr_base_get_type_checker(TypeInExprBase_ptr self);

TypeInExprBase_ptr TypeInExprCore_create(TypeChecker_ptr tc);
// A core walker under another name and kind range, for layers that take
// the core one's place; they replace find_type_in_expr and hand the core
// kinds to type_in_expr_core_find.
TypeInExprBase_ptr TypeInExprCore_create_named(TypeChecker_ptr tc, const char* name, int low,
                                               size_t num);
node_ptr type_in_expr_core_find(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                                SymbType_ptr type);
// The core walker's memo, for the kinds an extending walker searches
// itself: lookup is true, with *found (null for nothing found), when the
// search was memoised; remember records a result and returns it.
bool type_in_expr_core_lookup(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                              SymbType_ptr type, node_ptr* found);
node_ptr type_in_expr_core_remember(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                                    node_ptr found);
void TypeInExprCore_destroy(TypeInExprBase_ptr self);

#endif
