/*
 * Keeps an index range in two forms, as a pair of relation nodes and as integers for the half-open
 * interval from lower up to but excluding upper. Creation fills in the nodes only; the integers
 * stay at -1 until a caller sets them, with first_index and index_end giving the values that fit
 * strict and non-strict relations. Expansion runs over the integers alone, so they must be set
 * before it, while renaming and printing work on the nodes. Nothing keeps the two forms in step:
 * is_instantiated tells whether they agree.
 */
#include "tesk/core/param/IterationBound.h"

#include <climits>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"

// left is the relation lo rel i and right is i rel hi. For 1 < i <= 4 the matching integers are
// lower 2 and upper 5. The nodes are referred to, not owned.
struct IterationBound_TAG {
  EnvObject_TAG __parent__;
  node_ptr left;
  node_ptr right;
  int upper;
  int lower;
};

// Frees the object alone. The relation nodes stay, since copies and other expressions may refer to
// them.
static void iteration_bound_finalize(Object_ptr object, void*) {
  IterationBound_ptr self = ITERATION_BOUND(object);
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}

static void iteration_bound_init(IterationBound_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  // Set after the base part is initialised, so that the base set-up cannot overwrite it.
  OBJECT(self)->finalize = iteration_bound_finalize;
  self->left = nullptr;
  self->right = nullptr;
  self->upper = -1;
  self->lower = -1;
}

// A null range leaves both sides null; they must then be set before the index is renamed or a
// first index or end is asked for.
IterationBound_ptr IterationBound_create(KorvuEnv_ptr env, node_ptr range) {
  IterationBound_ptr self = ALLOC(IterationBound_TAG, 1);
  iteration_bound_init(self, env);
  if (range != nullptr) {
    self->left = car(range);
    self->right = cdr(range);
  }
  return self;
}

// The copy shares the relation nodes. Setters, normalising and renaming replace the pointers of
// one object, so the other keeps its own range.
IterationBound_ptr IterationBound_copy(const IterationBound_ptr self) {
  IterationBound_ptr copy = ALLOC(IterationBound_TAG, 1);
  iteration_bound_init(copy, node_env_of(self));
  env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
  copy->left = self->left;
  copy->right = self->right;
  copy->upper = self->upper;
  copy->lower = self->lower;
  return copy;
}

void IterationBound_destroy(IterationBound_ptr self) {
  if (self != nullptr) Object_destroy(OBJECT(self), nullptr);
}

node_ptr IterationBound_get_left_side(const IterationBound_ptr self) {
  return self->left;
}

// The integers are not recomputed, so after a new relation they have to be set again to match it.
// The same holds for the right side.
void IterationBound_set_left_side(IterationBound_ptr self, node_ptr relation) {
  self->left = relation;
}

node_ptr IterationBound_get_right_side(const IterationBound_ptr self) {
  return self->right;
}

void IterationBound_set_right_side(IterationBound_ptr self, node_ptr relation) {
  self->right = relation;
}

int IterationBound_get_lower_bound(const IterationBound_ptr self) {
  return self->lower;
}

void IterationBound_set_lower_bound(IterationBound_ptr self, int value) {
  self->lower = value;
}

int IterationBound_get_upper_bound(const IterationBound_ptr self) {
  return self->upper;
}

void IterationBound_set_upper_bound(IterationBound_ptr self, int value) {
  self->upper = value;
}

// The index is the right operand of the left relation: for 0 <= i it is i. The shared atom lets
// callers compare or substitute it by node. Without a left side the result is null.
node_ptr IterationBound_get_index_var(const IterationBound_ptr self) {
  if (self->left == nullptr || cdr(self->left) == nullptr) return nullptr;
  return NodeMgr_find_atom(node_env_node_mgr(node_env_of(self)), cdr(self->left));
}

node_ptr IterationBound_get_self_as_node(const IterationBound_ptr self) {
  return NodeMgr_find_node(node_env_node_mgr(node_env_of(self)), CONS, self->left, self->right);
}

node_ptr IterationBound_get_lower_bound_node(const IterationBound_ptr self) {
  return self->left != nullptr ? car(self->left) : nullptr;
}

node_ptr IterationBound_get_upper_bound_node(const IterationBound_ptr self) {
  return self->right != nullptr ? cdr(self->right) : nullptr;
}

void IterationBound_normalize(IterationBound_ptr self) {
  KorvuEnv_ptr env = node_env_of(self);
  self->left = tesk_normalize(env, self->left);
  self->right = tesk_normalize(env, self->right);
}

static bool is_number(node_ptr n, int value) {
  return n != nullptr && node_get_type(n) == NUMBER && NODE_TO_INT(car(n)) == value;
}

// Undoes the shifts of first_index and index_end. For 1 < i <= 4 with integers 2 and 5, it expects
// the number nodes 2 - 1 = 1 and 5 - 1 = 4. A symbolic bound such as n is no number node and gives
// false, as does a missing side.
bool IterationBound_is_instantiated(const IterationBound_ptr self) {
  node_ptr lo = IterationBound_get_lower_bound_node(self);
  node_ptr hi = IterationBound_get_upper_bound_node(self);
  if (lo == nullptr || hi == nullptr) return false;
  const int lo_shift = node_get_type(self->left) == LT ? 1 : 0;
  const int hi_shift = node_get_type(self->right) == LE ? 1 : 0;
  return is_number(lo, self->lower - lo_shift) && is_number(hi, self->upper - hi_shift);
}

// Moves value on by one when past is set. The largest int is caught first, because adding one to
// it would overflow a signed int, which is undefined.
static int iteration_bound_step(const IterationBound_ptr self, int value, bool past) {
  if (!past) return value;
  if (value == INT_MAX) {
    Tesk_warning_or_error_message(node_env_of(self), 0,
                                  "Error at line %d:\niterator '%N' reaches past the largest "
                                  "integer %d.\n",
                                  self->left != nullptr ? node_get_lineno(self->left) : 0,
                                  IterationBound_get_index_var(self), value);
  }
  return value + 1;
}

// With lo = 1, the relation 1 < i starts at 2 and 1 <= i starts at 1.
int IterationBound_first_index(const IterationBound_ptr self, int lo) {
  return iteration_bound_step(self, lo, node_get_type(self->left) == LT);
}

// With hi = 4, the relation i <= 4 ends at 5 and i < 4 ends at 4, so the loop test v < upper fits
// both.
int IterationBound_index_end(const IterationBound_ptr self, int hi) {
  return iteration_bound_step(self, hi, node_get_type(self->right) == LE);
}

// Compares the half-open integers, so they must be set first. Integers 5 and 3 are an error and 3
// and 3 a warning, while 3 <= i <= 3 is stored as 3 and 4 and passes with one index value. Both
// messages show the exclusive upper bound, not the number written in the range.
void IterationBound_check_instantiation(const IterationBound_ptr self) {
  KorvuEnv_ptr env = node_env_of(self);
  const int line = self->left != nullptr ? node_get_lineno(self->left) : 0;
  node_ptr index = IterationBound_get_index_var(self);
  if (self->upper < self->lower) {
    Tesk_warning_or_error_message(env, 0,
                                  "Error at line %d:\niterator '%N' has lower bound equal %d, "
                                  "which is greater than upper bound that is equal to %d.\n",
                                  line, index, self->lower, self->upper);
  } else if (self->upper == self->lower) {
    Tesk_warning_or_error_message(env, 1,
                                  "Warning at line %d:\niterator '%N' has lower bound equal %d, "
                                  "which is equal to the upper bound.\n",
                                  line, index, self->lower);
  }
}

node_ptr IterationBound_set_index_var(IterationBound_ptr self, node_ptr index_var) {
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // Normalising comes first, so that the old index read from the left side is the same shared node
  // in both relations. Both sides must be present. The integers do not change, as a new name
  // leaves the values alone.
  IterationBound_normalize(self);
  node_ptr old = cdr(self->left);
  node_ptr repl = tesk_normalize(env, index_var);
  self->left = TeskNode_substitute(nmgr, self->left, old, repl);
  self->right = TeskNode_substitute(nmgr, self->right, old, repl);
  return self->right;
}

// The upper relation is printed with an empty name for the index, so that
// the range reads as one chain: lo <= i < hi.
void IterationBound_print(const IterationBound_ptr self, FILE* out) {
  KorvuEnv_ptr env = node_env_of(self);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  print_node(printer, out, self->left);
  if (self->right == nullptr) return;
  // A fresh relation is built for printing; the stored right side keeps its index.
  node_ptr upper = NodeMgr_find_node(node_env_node_mgr(env), node_get_type(self->right),
                                     sym_intern(env, ""), cdr(self->right));
  print_node(printer, out, upper);
}

// The instances of one formula, in decreasing index order (each is put in
// front of the list).
static node_ptr instances_of(const IterationBound_ptr self, node_ptr formula) {
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr index = IterationBound_get_index_var(self);
  node_ptr normalized = tesk_normalize(env, formula);
  node_ptr result = nullptr;
  for (int v = self->lower; v < self->upper; ++v) {
    // Each value replaces the index in the untouched normalised formula, never in an earlier
    // instance. For p(i) over 0 to 3 exclusive the list becomes p(2), p(1), p(0). Equal bounds
    // skip the loop and give a null list.
    node_ptr g =
        TeskNode_substitute(nmgr, normalized, index, ExprMgr_number(wff_env_expr_mgr(env), v));
    // Getting the same node back means the index does not occur, so further values would only
    // repeat the formula. The formula is then returned as it was passed in, not in normalised
    // form.
    if (g == normalized) {
      free_list(nmgr, result);
      return NodeMgr_cons(nmgr, formula, nullptr);
    }
    result = NodeMgr_cons(nmgr, g, result);
  }
  return result;
}

// A list gives the last formula's instances first, each formula's in
// increasing index order: every instance list is pushed in front in turn.
node_ptr IterationBound_expand_formula(const IterationBound_ptr self, node_ptr formulas) {
  // A single formula keeps the decreasing order of instances_of; only the list case below turns it
  // round.
  if (formulas == nullptr || node_get_type(formulas) != CONS) return instances_of(self, formulas);
  NodeMgr_ptr nmgr = node_env_node_mgr(node_env_of(self));
  node_ptr result = nullptr;
  for (node_ptr l = formulas; l != nullptr; l = cdr(l)) {
    // For the list f, g over 0 to 2 exclusive, f yields f1, f0 and leaves f0, f1 in the result; g
    // then goes in front, giving g0, g1, f0, f1.
    node_ptr instances = instances_of(self, car(l));
    for (node_ptr i = instances; i != nullptr; i = cdr(i))
      result = NodeMgr_cons(nmgr, car(i), result);
    // Only the list cells go; the instances themselves are now held by the result.
    free_list(nmgr, instances);
  }
  return result;
}
