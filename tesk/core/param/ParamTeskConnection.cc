/*
 * Represents one connection that stands for many: a left side driven by a right side, repeated
 * over a list of index ranges and taken under an optional guard, where null means unconditional.
 * An object owns its iteration bounds but only points to the expression nodes, so copies share
 * nodes and duplicate bounds. Looking up the bound of a side normalises both names before
 * comparing them, and rewrites normalise expressions first, because substitution looks for a
 * normalised name. Expansion joins these pieces: it finds the bound behind the left side's index,
 * copies the connection for each admitted value and drops that bound from the copy.
 */
#include "tesk/core/param/ParamTeskConnection.h"

#include <algorithm>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

// The parent comes first so that the cast macros can view the same pointer as an EnvObject or an
// Object. The nodes are borrowed and are not freed here; the bounds list and its elements belong
// to the object.
struct ParamTeskConnection_TAG {
  EnvObject_TAG __parent__;
  node_ptr left;
  node_ptr right;
  // Both flags are worked out from the right side given at creation and carried over by copying.
  bool big_or;
  bool big_and;
  Olist_ptr bounds;
  node_ptr guard;
};

// Destroys the elements and then the list, so it suits only an owning list; the lists returned by
// the bound queries share their elements with the connection. Null is accepted because the bounds
// setter can store it.
static void destroy_bounds(Olist_ptr bounds) {
  if (bounds == nullptr) return;
  OLIST_FOREACH(bounds, it) IterationBound_destroy(ITERATION_BOUND(Oiter_element(it)));
  Olist_destroy(bounds);
}

// Installed as the finalize hook, so Object_destroy ends up here. The sides and the guard are left
// alone, since copies may still point to the same nodes.
static void param_tesk_connection_finalize(Object_ptr object, void*) {
  ParamTeskConnection_ptr self = PARAM_TESK_CONNECTION(object);
  destroy_bounds(self->bounds);
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}

// Leaves a complete, empty object with its own bounds list, which lets create and copy append to
// it straight away.
static void param_tesk_connection_init(ParamTeskConnection_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = param_tesk_connection_finalize;
  self->left = nullptr;
  self->right = nullptr;
  self->big_or = false;
  self->big_and = false;
  self->bounds = Olist_create();
  self->guard = nullptr;
}

ParamTeskConnection_ptr ParamTeskConnection_create(KorvuEnv_ptr env, node_ptr left, node_ptr right,
                                                   node_ptr guard, Olist_ptr ranges) {
  ParamTeskConnection_ptr self = ALLOC(ParamTeskConnection_TAG, 1);
  param_tesk_connection_init(self, env);
  self->left = left;
  self->right = right;
  self->guard = guard;
  // Only the right side is searched, so an iterative operator elsewhere, such as in the guard,
  // does not set a flag.
  self->big_or = TeskNode_contains_node_type(right, TESK_BIG_OR);
  self->big_and = TeskNode_contains_node_type(right, TESK_BIG_AND);
  // A null list gives a connection without iterators. Otherwise the list is used up here, so the
  // caller must not touch it afterwards; its range nodes are not freed.
  if (ranges != nullptr) {
    OLIST_FOREACH(ranges, it) {
      Olist_append(self->bounds,
                   IterationBound_create(env, static_cast<node_ptr>(Oiter_element(it))));
    }
    Olist_destroy(ranges);
  }
  return self;
}

ParamTeskConnection_ptr ParamTeskConnection_copy(const ParamTeskConnection_ptr self) {
  ParamTeskConnection_ptr copy = ALLOC(ParamTeskConnection_TAG, 1);
  param_tesk_connection_init(copy, node_env_of(self));
  env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
  copy->left = self->left;
  copy->right = self->right;
  copy->guard = self->guard;
  copy->big_or = self->big_or;
  copy->big_and = self->big_and;
  // Each object destroys its own bounds when finalised, so sharing them between the two would free
  // them twice.
  OLIST_FOREACH(self->bounds, it) {
    Olist_append(copy->bounds, IterationBound_copy(ITERATION_BOUND(Oiter_element(it))));
  }
  return copy;
}

void ParamTeskConnection_destroy(ParamTeskConnection_ptr self) {
  if (self != nullptr) Object_destroy(OBJECT(self), nullptr);
}

node_ptr ParamTeskConnection_get_left_side(const ParamTeskConnection_ptr self) {
  return self->left;
}

node_ptr ParamTeskConnection_get_right_side(const ParamTeskConnection_ptr self) {
  return self->right;
}

node_ptr ParamTeskConnection_get_guard(const ParamTeskConnection_ptr self) {
  return self->guard;
}

// Returns the object's own list, not a copy: changes made through it change the connection, and
// the caller must not destroy it.
Olist_ptr ParamTeskConnection_get_iteration_bounds(const ParamTeskConnection_ptr self) {
  return self->bounds;
}

void ParamTeskConnection_set_left_side(ParamTeskConnection_ptr self, node_ptr left) {
  self->left = left;
}

void ParamTeskConnection_set_right_side(ParamTeskConnection_ptr self, node_ptr right) {
  self->right = right;
}

void ParamTeskConnection_set_guard(ParamTeskConnection_ptr self, node_ptr guard) {
  self->guard = guard;
}

void ParamTeskConnection_set_iteration_bounds(ParamTeskConnection_ptr self, Olist_ptr bounds) {
  self->bounds = bounds;
}

bool ParamTeskConnection_contains_big_or(const ParamTeskConnection_ptr self) {
  return self->big_or;
}

bool ParamTeskConnection_contains_big_and(const ParamTeskConnection_ptr self) {
  return self->big_and;
}

bool ParamTeskConnection_has_iterators(const ParamTeskConnection_ptr self) {
  return self->bounds != nullptr && !Olist_is_empty(self->bounds);
}

// Normalising may yield a different node, so the line number is written onto the result. A null
// result, as for an absent guard, has nothing to carry it.
static node_ptr normalize_at(KorvuEnv_ptr env, node_ptr n, int line) {
  node_ptr result = tesk_normalize(env, n);
  if (result != nullptr) node_set_lineno(result, line);
  return result;
}

void ParamTeskConnection_normalize(ParamTeskConnection_ptr self) {
  KorvuEnv_ptr env = node_env_of(self);
  // Read before the left side is replaced, because all three results receive this line. Without a
  // left side the line is 0.
  const int line = self->left != nullptr ? node_get_lineno(self->left) : 0;
  self->left = normalize_at(env, self->left, line);
  self->right = normalize_at(env, self->right, line);
  self->guard = normalize_at(env, self->guard, line);
}

// Two absent names do not count as equal: null on either side gives false. Normalising both lets a
// name match whether or not it was already in normal form.
static bool same_name(KorvuEnv_ptr env, node_ptr a, node_ptr b) {
  return a != nullptr && b != nullptr &&
         sym_names_are_equal(env, tesk_normalize(env, a), tesk_normalize(env, b));
}

// The index expression of a side: k in sub[k].p, p[k], or k itself.
static node_ptr side_index(node_ptr side) {
  if (side == nullptr || node_is_leaf(side)) return nullptr;
  if (node_get_type(side) == ATOM) return side;
  // The car is tested before the node itself, so with two indices the inner one wins: p[i][j] is
  // ARRAY(ARRAY(p, i), j) and gives i, while p[k] has no ARRAY below it and gives k from the next
  // test.
  if (car(side) != nullptr && node_get_type(car(side)) == ARRAY) return cdr(car(side));
  if (node_get_type(side) == ARRAY) return cdr(side);
  return nullptr;
}

// Returns the first bound in list order whose variable has the index's name, still owned by the
// connection. A null index, meaning the side has none, gives null.
static IterationBound_ptr bound_of_index(const ParamTeskConnection_ptr self, node_ptr index) {
  if (index == nullptr) return nullptr;
  KorvuEnv_ptr env = node_env_of(self);
  OLIST_FOREACH(self->bounds, it) {
    IterationBound_ptr bound = ITERATION_BOUND(Oiter_element(it));
    if (same_name(env, IterationBound_get_index_var(bound), index)) return bound;
  }
  return nullptr;
}

IterationBound_ptr ParamTeskConnection_get_it_bound_from_left_side(
    const ParamTeskConnection_ptr self) {
  return bound_of_index(self, side_index(self->left));
}

IterationBound_ptr ParamTeskConnection_get_it_bound_from_right_side(
    const ParamTeskConnection_ptr self) {
  return bound_of_index(self, side_index(self->right));
}

// Unlike bound_of_index, this looks for the variable anywhere in the side, so several bounds can
// match: with bounds i and j, a right side x[i] + y[j] gives both. The caller destroys the list
// but not its elements.
static Olist_ptr bounds_in(const ParamTeskConnection_ptr self, node_ptr side) {
  KorvuEnv_ptr env = node_env_of(self);
  node_ptr normalized = tesk_normalize(env, side);
  Olist_ptr result = Olist_create();
  OLIST_FOREACH(self->bounds, it) {
    IterationBound_ptr bound = ITERATION_BOUND(Oiter_element(it));
    node_ptr index = tesk_normalize(env, IterationBound_get_index_var(bound));
    if (TeskNode_is_var_in_formula(normalized, index)) Olist_append(result, bound);
  }
  return result;
}

Olist_ptr ParamTeskConnection_get_it_bounds_from_left_side(const ParamTeskConnection_ptr self) {
  return bounds_in(self, self->left);
}

Olist_ptr ParamTeskConnection_get_it_bounds_from_right_side(const ParamTeskConnection_ptr self) {
  return bounds_in(self, self->right);
}

// Afterwards the connection no longer owns the bound, and only a bool comes back, so a caller that
// must destroy or reuse the bound has to fetch its pointer first.
bool ParamTeskConnection_remove_iteration_bound(ParamTeskConnection_ptr self, node_ptr side) {
  IterationBound_ptr bound = bound_of_index(self, side_index(side));
  return bound != nullptr && Olist_remove(self->bounds, bound);
}

// The two public queries pass true and false, so together they split the bounds with no overlap
// and none left out. The elements stay owned by the connection.
static Olist_ptr bounds_instantiated(const ParamTeskConnection_ptr self, bool instantiated) {
  Olist_ptr result = Olist_create();
  OLIST_FOREACH(self->bounds, it) {
    IterationBound_ptr bound = ITERATION_BOUND(Oiter_element(it));
    if (IterationBound_is_instantiated(bound) == instantiated) Olist_append(result, bound);
  }
  return result;
}

Olist_ptr ParamTeskConnection_get_instantiable_iter_bounds(const ParamTeskConnection_ptr self) {
  return bounds_instantiated(self, true);
}

Olist_ptr ParamTeskConnection_get_non_instantiable_iter_bounds(const ParamTeskConnection_ptr self) {
  return bounds_instantiated(self, false);
}

// Names are compared as they stand, without normalising, and an indexed or dotted expression is
// refused even if it contains an index variable.
bool ParamTeskConnection_has_index_var(const ParamTeskConnection_ptr self, node_ptr expr) {
  if (expr == nullptr || node_get_type(expr) != ATOM) return false;
  KorvuEnv_ptr env = node_env_of(self);
  OLIST_FOREACH(self->bounds, it) {
    if (sym_names_are_equal(env, IterationBound_get_index_var(ITERATION_BOUND(Oiter_element(it))),
                            expr)) {
      return true;
    }
  }
  return false;
}

// An absent guard counts as true. A guard that is still symbolic is neither true nor false, so a
// negative answer here does not mean that the connection is switched off.
bool ParamTeskConnection_is_guard_true(const ParamTeskConnection_ptr self) {
  return self->guard == nullptr ||
         ExprMgr_is_true(wff_env_expr_mgr(node_env_of(self)), self->guard);
}

bool ParamTeskConnection_is_guard_false(const ParamTeskConnection_ptr self) {
  return self->guard != nullptr &&
         ExprMgr_is_false(wff_env_expr_mgr(node_env_of(self)), self->guard);
}

// With N mapped to 4, a bound relation k < N becomes k < 4, and N changes the same way in both
// sides and in the guard. The index variables of the bounds are not rewritten.
void ParamTeskConnection_assign_parameters(ParamTeskConnection_ptr self, hash_ptr values) {
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  auto assign = [&](node_ptr expr, node_ptr param, node_ptr value) {
    return TeskNode_substitute(nmgr, tesk_normalize(env, expr), param, value);
  };
  // Parameters are replaced one after another on the result so far, so a value that mentions
  // another parameter has that one replaced too if its turn comes later. An empty table leaves the
  // connection untouched.
  for (node_ptr param : tesk_assoc_keys(values)) {
    node_ptr value = static_cast<node_ptr>(find_assoc(values, param));
    self->left = assign(self->left, param, value);
    self->right = assign(self->right, param, value);
    if (self->guard != nullptr) self->guard = assign(self->guard, param, value);
    OLIST_FOREACH(self->bounds, it) {
      IterationBound_ptr bound = ITERATION_BOUND(Oiter_element(it));
      IterationBound_set_left_side(bound,
                                   assign(IterationBound_get_left_side(bound), param, value));
      IterationBound_set_right_side(bound,
                                    assign(IterationBound_get_right_side(bound), param, value));
    }
  }
}

void ParamTeskConnection_rename_index_var(ParamTeskConnection_ptr self, node_ptr old_name,
                                          node_ptr new_name) {
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // Must come before the substitutions below, which search for the normalised old name.
  ParamTeskConnection_normalize(self);
  node_ptr old_norm = tesk_normalize(env, old_name);
  node_ptr new_norm = tesk_normalize(env, new_name);
  OLIST_FOREACH(self->bounds, it) {
    IterationBound_ptr bound = ITERATION_BOUND(Oiter_element(it));
    if (sym_names_are_equal(env, tesk_normalize(env, IterationBound_get_index_var(bound)),
                            old_norm)) {
      IterationBound_set_index_var(bound, new_norm);
      // Only the first bound with the old name is renamed.
      break;
    }
  }
  self->guard = TeskNode_substitute(nmgr, self->guard, old_norm, new_norm);
  self->left = TeskNode_substitute(nmgr, self->left, old_norm, new_norm);
  self->right = TeskNode_substitute(nmgr, self->right, old_norm, new_norm);
}

// Which values of the index are in the range is decided by folding the
// range's two relations at each value: what is still symbolic (a bound over
// parameters) stays in the copy's guard, a false condition drops the copy.
Olist_ptr ParamTeskConnection_expand_for_to_if(ParamTeskConnection_ptr self, int n) {
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  Olist_ptr result = Olist_create();
  // Each early return hands back an empty list, which the caller owns just like a full one.
  if (n <= 0 || self->left == nullptr) return result;
  // An outer index on the port is peeled off to reach the subcomponent's index: sub[k].p[j]
  // becomes sub[k].p, whose car is sub[k], whose cdr is k.
  node_ptr side = node_get_type(self->left) == ARRAY ? car(self->left) : self->left;
  if (side == nullptr || car(side) == nullptr) return result;
  node_ptr index = cdr(car(side));
  IterationBound_ptr bound = bound_of_index(self, index);
  if (bound == nullptr) return result;
  // Changes the connection's own bound, not a copy. The relations must be normalised for the
  // substitution of the normalised k to find it in them.
  IterationBound_normalize(bound);
  node_ptr k = tesk_normalize(env, index);
  if (k == nullptr) return result;
  // Created after the last early return, so the single destroy at the end is enough.
  TeskSymbTable_ptr st = TeskSymbTable_create(env);
  // A lower bound of -1 means that it is not set, and the walk then starts at 0.
  const int first =
      IterationBound_get_lower_bound(bound) == -1 ? 0 : IterationBound_get_lower_bound(bound);
  // Taking the larger limit can only visit too many values, and the fold below discards those
  // outside the range. For 1 <= k < 3 with n = 4, the walk tries 1, 2 and 3; at 3 the condition 3
  // < 3 is false, so two copies result.
  const int end = std::max(n, IterationBound_get_upper_bound(bound));
  for (int v = first; v < end; ++v) {
    node_ptr value = ExprMgr_number(exprs, v);
    node_ptr lower = TeskNode_substitute(nmgr, IterationBound_get_left_side(bound), k, value);
    node_ptr upper = TeskNode_substitute(nmgr, IterationBound_get_right_side(bound), k, value);
    node_ptr r = ExprMgr_simplify(exprs, st, NodeMgr_find_node(nmgr, AND, lower, upper));
    if (ExprMgr_is_false(exprs, r)) continue;
    // Written back to the connection, so expanding also leaves its own sides normalised once a
    // value is admitted.
    self->left = tesk_normalize(env, self->left);
    self->right = tesk_normalize(env, self->right);
    node_ptr guard = self->guard;
    // A condition that folds to true adds nothing. Otherwise it is joined to the guard: for k < N
    // at k = 2, the part 2 < N remains and the copy depends on it.
    if (!ExprMgr_is_true(exprs, r)) {
      guard = guard != nullptr ? NodeMgr_find_node(nmgr, AND, guard, r) : r;
    }
    ParamTeskConnection_ptr copy = ParamTeskConnection_copy(self);
    // The copy stands for one value of k, so it must not iterate over k any more; its other bounds
    // stay. The original keeps its bound for the next round.
    for (Oiter it = Olist_first(copy->bounds); !Oiter_is_end(it); it = Oiter_next(it)) {
      IterationBound_ptr copied = ITERATION_BOUND(Oiter_element(it));
      if (same_name(env, IterationBound_get_index_var(copied), k)) {
        Olist_remove(copy->bounds, copied);
        IterationBound_destroy(copied);
        // The element under the iterator has just been removed, so the walk must not go on.
        break;
      }
    }
    copy->left = TeskNode_substitute(nmgr, self->left, k, value);
    copy->right = TeskNode_substitute(nmgr, self->right, k, value);
    copy->guard = guard;
    Olist_append(result, copy);
  }
  TeskSymbTable_destroy(st);
  return result;
}

// The separating spaces are written even when a part is absent: with neither guard nor iterators,
// a driven by b prints as "CONNECTION a := b  ;" with two spaces before the semicolon.
void ParamTeskConnection_print(const ParamTeskConnection_ptr self, FILE* out) {
  MasterPrinter_ptr printer = node_env_wff_printer(node_env_of(self));
  fputs("CONNECTION ", out);
  print_node(printer, out, self->left);
  fputs(" := ", out);
  print_node(printer, out, self->right);
  fputs(" ", out);
  if (self->guard != nullptr) {
    fputs("if (", out);
    print_node(printer, out, self->guard);
    fputs(")", out);
  }
  fputs(" ", out);
  if (ParamTeskConnection_has_iterators(self)) {
    fputs("for ", out);
    bool first = true;
    OLIST_FOREACH(self->bounds, it) {
      if (!first) fputs(", ", out);
      first = false;
      IterationBound_print(ITERATION_BOUND(Oiter_element(it)), out);
    }
  }
  fputs(";\n", out);
}
