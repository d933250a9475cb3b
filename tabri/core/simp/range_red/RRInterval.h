// An interval of a variable's values: two bounds of the same kind, integer
// numbers, unsigned or signed word constants, the low one not above the high
// one. The bounds are shared nodes of the node manager; the interval only
// refers to them.
#ifndef TABRI_CORE_SIMP_RANGE_RED_RR_INTERVAL_H
#define TABRI_CORE_SIMP_RANGE_RED_RR_INTERVAL_H

#include <cstdint>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/EnvObject.h"

typedef struct RRInterval_TAG* RRInterval_ptr;
#define RR_INTERVAL(x) (reinterpret_cast<RRInterval_ptr>(x))

// The caller's (RRInterval_destroy).
RRInterval_ptr RRInterval_create(KorvuEnv_ptr env, node_ptr low, node_ptr high);
void RRInterval_destroy(RRInterval_ptr self);
RRInterval_ptr RRInterval_copy(const RRInterval_ptr self);
void RRInterval_set_values(RRInterval_ptr self, node_ptr low, node_ptr high);

node_ptr RRInterval_get_low_bound(const RRInterval_ptr self);
node_ptr RRInterval_get_high_bound(const RRInterval_ptr self);
void RRInterval_set_low_bound(RRInterval_ptr self, node_ptr low);
void RRInterval_set_high_bound(RRInterval_ptr self, node_ptr high);

// -1, 0 or 1. Words of one kind compare in their signedness; an integer and
// a word compare by the values they denote (unsigned or signed by the word's
// kind), so that the intervals of two domains over different kinds still
// meet exactly. Any other node is an internal error.
int RRInterval_compare(node_ptr a, node_ptr b);
// True for the three kinds of bound.
bool RRInterval_is_bound(node_ptr b);

bool RRInterval_is_point(const RRInterval_ptr p);
bool RRInterval_is_taking_place_before(const RRInterval_ptr p, const RRInterval_ptr q);
bool RRInterval_is_low_bound_le(const RRInterval_ptr p, const RRInterval_ptr q);
bool RRInterval_is_low_bound_le_high_bound(const RRInterval_ptr p, const RRInterval_ptr q);
bool RRInterval_is_low_bound_lt(const RRInterval_ptr p, const RRInterval_ptr q);
bool RRInterval_is_high_bound_le(const RRInterval_ptr p, const RRInterval_ptr q);
bool RRInterval_is_high_bound_lt(const RRInterval_ptr p, const RRInterval_ptr q);
// p lies inside q.
bool RRInterval_is_during(const RRInterval_ptr p, const RRInterval_ptr q);
bool RRInterval_is_equal_to(const RRInterval_ptr p, const RRInterval_ptr q);
// p starts at most one value after the end of q, computed without overflow.
bool RRInterval_is_mergeable(const RRInterval_ptr p, const RRInterval_ptr q);

// The bound plus 2 (words modulo their width).
node_ptr RRInterval_increment_bound_by_2(KorvuEnv_ptr env, node_ptr bound);
// The number of values: an integer number, or a word wide enough to hold
// the count (one bit more than the bounds for unsigned words, two for
// signed ones, when the count needs it).
node_ptr RRInterval_compute_width(const RRInterval_ptr p);
// That number as a count; UINT64_MAX stands for a count that does not fit.
uint64_t RRInterval_get_count(const RRInterval_ptr p);

#endif
