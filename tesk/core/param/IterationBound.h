// One index range of a replicated declaration: an index variable running
// from a lower to an upper bound, kept both as the range's two relations and,
// once the bounds are known, as integers (the upper one exclusive).
#ifndef TESK_CORE_PARAM_ITERATION_BOUND_H
#define TESK_CORE_PARAM_ITERATION_BOUND_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct IterationBound_TAG* IterationBound_ptr;

#define ITERATION_BOUND(x) (reinterpret_cast<IterationBound_ptr>(x))

// The range is CONS(lower relation, upper relation); both integers start -1.
IterationBound_ptr IterationBound_create(KorvuEnv_ptr env, node_ptr range);
IterationBound_ptr IterationBound_copy(const IterationBound_ptr self);
void IterationBound_destroy(IterationBound_ptr self);

node_ptr IterationBound_get_left_side(const IterationBound_ptr self);
void IterationBound_set_left_side(IterationBound_ptr self, node_ptr relation);
node_ptr IterationBound_get_right_side(const IterationBound_ptr self);
void IterationBound_set_right_side(IterationBound_ptr self, node_ptr relation);
int IterationBound_get_lower_bound(const IterationBound_ptr self);
void IterationBound_set_lower_bound(IterationBound_ptr self, int value);
int IterationBound_get_upper_bound(const IterationBound_ptr self);
void IterationBound_set_upper_bound(IterationBound_ptr self, int value);

// The index variable as a shared atom.
node_ptr IterationBound_get_index_var(const IterationBound_ptr self);
// CONS(left side, right side), shared.
node_ptr IterationBound_get_self_as_node(const IterationBound_ptr self);
node_ptr IterationBound_get_lower_bound_node(const IterationBound_ptr self);
node_ptr IterationBound_get_upper_bound_node(const IterationBound_ptr self);
void IterationBound_normalize(IterationBound_ptr self);

// Both bounds are number constants that agree with the integers.
bool IterationBound_is_instantiated(const IterationBound_ptr self);
// The first index value of a range whose lower bound is the number lo (lo
// + 1 after a strict relation), and the end past its last value from the
// number hi (hi + 1 after a non-strict one). Both are ints: a range whose
// first value or end would pass the largest int is an error at the range's
// line (does not return).
int IterationBound_first_index(const IterationBound_ptr self, int lo);
int IterationBound_index_end(const IterationBound_ptr self, int hi);
// An inverted range is an error, an empty one a warning (may not return).
void IterationBound_check_instantiation(const IterationBound_ptr self);
// Renames the index variable in both (normalised) sides; the new right side.
node_ptr IterationBound_set_index_var(IterationBound_ptr self, node_ptr index_var);
// The range as "lo <= i < hi", with the environment's expression printer.
void IterationBound_print(const IterationBound_ptr self, FILE* out);

// The instances of a normalised formula over the integer range, or of each
// formula of a CONS list of them (a new list, see the implementation for the
// order). A formula that does not use the index variable is its own only
// instance.
node_ptr IterationBound_expand_formula(const IterationBound_ptr self, node_ptr formulas);

#endif
