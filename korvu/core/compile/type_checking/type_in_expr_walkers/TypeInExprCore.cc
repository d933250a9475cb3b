// Searching core expressions for a sub-expression of a given type.

#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/type_checking/type_in_expr_walkers/TypeInExprBase.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Finds, inside an expression, a sub-expression whose type is the one asked for, and returns that
// node or null. The first half is a generic walker base that dispatches through a method pointer;
// the second is the core walker, which memoises results by expression and context. A search looks
// in the memo, then tests the node and its operands according to kind, recursing through search,
// which passes kinds outside the walker's range back to the type checker. The memo serves one type
// at a time, so a lookup has to come before a result is remembered.
struct TypeInExprCore_TAG {
  TypeInExprBase_TAG __parent__;
  hash_ptr memo;
  SymbType_ptr last_type;
  // Stands for a search that found nothing; copies of the memo keep copies
  // of it, recognised by kind, children and line.
  node_ptr marker;
};
typedef TypeInExprCore_TAG* TypeInExprCore_ptr;

static void base_finalize(Object_ptr object, void*) {
  type_in_expr_base_deinit(TYPE_IN_EXPR_BASE(object));
  MMfree(object);
}

// Placeholder installed by type_in_expr_base_init; a concrete walker must replace it before the
// first search.
static node_ptr base_find(TypeInExprBase_ptr, node_ptr, node_ptr, SymbType_ptr) {
  UTIL_REACHED_INVALID_CODE();
}

// Copying needs the size and fields of the concrete walker, so each one that can be copied has to
// install its own function.
static Object_ptr base_copy(const Object_ptr) {
  UTIL_REACHED_INVALID_CODE();
}

void type_in_expr_base_init(TypeInExprBase_ptr self, TypeChecker_ptr tc, const char* name, int low,
                            size_t num, bool handle_null) {
  node_walker_init(NODE_WALKER(self), node_env_of(tc), name, low, num, handle_null);
  OBJECT(self)->finalize = base_finalize;
  OBJECT(self)->copy = base_copy;
  self->type_checker = tc;
  self->find_type_in_expr = base_find;
}

// The type checker is only referenced, not owned, so it is not released here.
void type_in_expr_base_deinit(TypeInExprBase_ptr self) {
  node_walker_deinit(NODE_WALKER(self));
}

node_ptr TypeInExprBase_find_type_in_expr(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                                          SymbType_ptr type) {
  return self->find_type_in_expr(self, expr, context, type);
}

void TypeInExprBase_destroy(TypeInExprBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

TypeChecker_ptr type_in_expr_base_get_type_checker(TypeInExprBase_ptr self) {
  return self->type_checker;
}

// ---------------------------------------------------------------------------

static bool is_marker(TypeInExprCore_ptr self, node_ptr n) {
  // Pointer equality covers this walker's own marker. The comparison by fields covers the copies
  // of it that a copied memo holds, whose addresses differ.
  return n == self->marker || (n != nullptr && node_get_type(n) == node_get_type(self->marker) &&
                               car(n) == car(self->marker) && cdr(n) == cdr(self->marker) &&
                               node_get_lineno(n) == node_get_lineno(self->marker));
}

static node_ptr search(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                       SymbType_ptr type) {
  if (expr == nullptr) return nullptr;
  // Going through the method pointer lets an extending walker see nested expressions too, even
  // when the recursion began in the core code.
  if (NodeWalker_can_handle(NODE_WALKER(self), expr)) {
    return self->find_type_in_expr(self, expr, context, type);
  }
  return TypeChecker_find_type_in_expr(self->type_checker, expr, context, type);
}

static bool has_type(TypeInExprBase_ptr self, node_ptr expr, node_ptr context, SymbType_ptr type) {
  // Types are compared by address, so a match means the very same SymbType object.
  return type_checker_check_expression(self->type_checker, expr, context) == type;
}

// The expression itself when it has the type, else the first operand that
// holds an expression of it.
static node_ptr core_find_in_operands(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                                      SymbType_ptr type) {
  // For a relational node x = y searched for the type of x, the node itself does not match, the
  // left operand does, and x is returned without visiting y. The outermost match wins, then the
  // leftmost.
  if (has_type(self, expr, context, type)) return expr;
  node_ptr found = search(self, car(expr), context, type);
  return found != nullptr ? found : search(self, cdr(expr), context, type);
}

static node_ptr core_find_uncached(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                                   SymbType_ptr type) {
  TypeChecker_ptr tc = self->type_checker;
  switch (node_get_type(expr)) {
    case EU:
    case AU:
    case CASE:
    case IFTHENELSE:
    case S:
    case U:
    case UNION:
    case SETIN:
    case CONCATENATION:
    case EXTEND:
    case WAREAD:
    case WAWRITE:
    case WRESIZE:
    case CONST_ARRAY:
    case CAST_TO_UNSIGNED_WORD:
      return core_find_in_operands(self, expr, context, type);
    // The pair itself is not tested for the type, only its two sides, left before right.
    case COLON: {
      node_ptr found = search(self, car(expr), context, type);
      return found != nullptr ? found : search(self, cdr(expr), context, type);
    }
    case ATOM:
    case DOT: {
      // A type already recorded answers at once and skips symbol resolution.
      SymbType_ptr memo = tc_lookup_expr_type(tc, type_checker_key(tc, expr, context));
      if (memo != nullptr) return memo == type ? expr : nullptr;
      SymbTable_ptr st = TypeChecker_get_symb_table(tc);
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, expr, context);
      // A name of the user's model that is undefined or ambiguous fails the
      // command with the resolver's message.
      if (ResolveSymbol_is_error(rs)) ResolveSymbol_throw_error(rs, node_env_of(tc));
      return has_type(self, expr, context, type) ? expr : nullptr;
    }
    // Only the node itself is tested for these kinds. Children are not visited, so a match inside
    // an ARRAY index, for instance, is not found here.
    case FAILURE:
    case ARRAY:
    case TWODOTS:
    case FALSE:
    case TRUE:
    case SELF:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case BIT_SELECTION:
    case UWCONST:
    case SWCONST:
    case COUNT:
    case ITYPE:
      return has_type(self, expr, context, type) ? expr : nullptr;
    default: {
      const int kind = node_get_type(expr);
      if (node_kind_is_binary_boolean(kind) || node_kind_is_relational(kind) ||
          node_kind_is_arithmetic(kind) || node_kind_is_word_shift(kind)) {
        return core_find_in_operands(self, expr, context, type);
      }
      // Only the left child is searched for these kinds; whatever the right child holds is
      // ignored.
      if (node_kind_is_unary_temporal(kind) || node_kind_is_word_cast(kind) || kind == NOT ||
          kind == UMINUS || kind == NEXT || kind == WSIZEOF || kind == CAST_TOINT ||
          kind == TYPEOF) {
        if (has_type(self, expr, context, type)) return expr;
        return search(self, car(expr), context, type);
      }
      // Reached for a kind that none of the groups above covers; the error is reported on the
      // expression itself.
      ErrorMgr_rpterr_node(node_env_error_mgr(node_env_of(tc)), expr,
                           "Unable to search the expression for a type");
    }
  }
}

bool type_in_expr_core_lookup(TypeInExprBase_ptr base, node_ptr expr, node_ptr context,
                              SymbType_ptr type, node_ptr* found) {
  TypeInExprCore_ptr self = reinterpret_cast<TypeInExprCore_ptr>(base);
  // The key holds no type, so entries from a search for another type would give wrong answers.
  // Searching for A, then B, then A again empties the memo at each change. The recursion passes
  // the type on unchanged, which keeps the entries during one search.
  if (type != self->last_type) {
    clear_assoc(self->memo);
    self->last_type = type;
  }
  node_ptr key = type_checker_key(base->type_checker, expr, context);
  node_ptr memo = static_cast<node_ptr>(find_assoc(self->memo, key));
  // Here *found is left untouched, so the caller may read it only after a true result.
  if (memo == nullptr) return false;
  *found = is_marker(self, memo) ? nullptr : memo;
  return true;
}

// Takes no type: the result is filed under the type of the latest lookup, so call
// type_in_expr_core_lookup with that type first.
node_ptr type_in_expr_core_remember(TypeInExprBase_ptr base, node_ptr expr, node_ptr context,
                                    node_ptr found) {
  TypeInExprCore_ptr self = reinterpret_cast<TypeInExprCore_ptr>(base);
  node_ptr key = type_checker_key(base->type_checker, expr, context);
  // A null from find_assoc means no entry, so a search that found nothing is stored as the marker.
  // The caller still gets null back.
  insert_assoc(self->memo, key, found != nullptr ? found : self->marker);
  return found;
}

node_ptr type_in_expr_core_find(TypeInExprBase_ptr base, node_ptr expr, node_ptr context,
                                SymbType_ptr type) {
  // The walker is registered as handling null, so a null expression can arrive here and simply
  // holds no match.
  if (expr == nullptr) return nullptr;
  node_ptr found;
  if (type_in_expr_core_lookup(base, expr, context, type, &found)) return found;
  return type_in_expr_core_remember(base, expr, context,
                                    core_find_uncached(base, expr, context, type));
}

static void core_finalize(Object_ptr object, void*) {
  TypeInExprCore_ptr self = reinterpret_cast<TypeInExprCore_ptr>(object);
  // The node manager is fetched while the walker part is still intact, and the memo goes before
  // the marker its entries may point to.
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(self));
  free_assoc(self->memo);
  NodeMgr_free_node(nodes, self->marker);
  type_in_expr_base_deinit(TYPE_IN_EXPR_BASE(self));
  MMfree(self);
}

static Object_ptr core_copy(const Object_ptr object) {
  TypeInExprCore_ptr self = reinterpret_cast<TypeInExprCore_ptr>(object);
  TypeInExprCore_ptr copy = ALLOC(TypeInExprCore_TAG, 1);
  node_walker_copy_aux(NODE_WALKER(self), NODE_WALKER(copy));
  // The copy refers to the same type checker as its source until someone sets another.
  TYPE_IN_EXPR_BASE(copy)->type_checker = TYPE_IN_EXPR_BASE(self)->type_checker;
  TYPE_IN_EXPR_BASE(copy)->find_type_in_expr = TYPE_IN_EXPR_BASE(self)->find_type_in_expr;
  copy->memo = copy_assoc(self->memo);
  copy->last_type = self->last_type;
  // The new marker repeats the kind, children and line of the old one, because is_marker relies on
  // these to recognise the entries in the copied memo.
  copy->marker =
      NodeMgr_new_lined_node(node_env_node_mgr(node_env_of(self)), node_get_type(self->marker),
                             car(self->marker), cdr(self->marker), node_get_lineno(self->marker));
  return OBJECT(copy);
}

TypeInExprBase_ptr TypeInExprCore_create(TypeChecker_ptr tc) {
  return TypeInExprCore_create_named(tc, "Type In Expr Core", NODE_KIND_CORE_FIRST,
                                     NODE_KIND_CORE_LAST - NODE_KIND_CORE_FIRST + 1);
}

TypeInExprBase_ptr TypeInExprCore_create_named(TypeChecker_ptr tc, const char* name, int low,
                                               size_t num) {
  TypeInExprCore_ptr self = ALLOC(TypeInExprCore_TAG, 1);
  type_in_expr_base_init(TYPE_IN_EXPR_BASE(self), tc, name, low, num, true);
  // These replace the placeholders that type_in_expr_base_init has just installed, so they must
  // come after it.
  OBJECT(self)->finalize = core_finalize;
  OBJECT(self)->copy = core_copy;
  TYPE_IN_EXPR_BASE(self)->find_type_in_expr = type_in_expr_core_find;
  // One per type checker, copied with it: a small memo to begin with.
  self->memo = new_assoc_with_size(7);
  // No type has been searched yet, so the first lookup for a real type records it.
  self->last_type = nullptr;
  // The line number of -1 helps to tell the marker from a CONS node that belongs to an expression.
  self->marker =
      NodeMgr_new_lined_node(node_env_node_mgr(node_env_of(tc)), CONS, nullptr, nullptr, -1);
  return TYPE_IN_EXPR_BASE(self);
}
