// The values a variable or an expression may take, as computed by range
// extraction: a union of disjoint, non-adjacent intervals of numbers or word
// constants, and a set of single literal values (TRUE, FALSE, symbolic
// constants), or "undefined" when nothing is known (the whole type).
#ifndef TABRI_CORE_SIMP_RANGE_RED_VAR_DOMAIN_H
#define TABRI_CORE_SIMP_RANGE_RED_VAR_DOMAIN_H

#include <cstdint>
#include <cstdio>

#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Sset.h"
#include "tabri/core/simp/range_red/RRInterval.h"

typedef struct VarDomain_TAG* VarDomain_ptr;
typedef struct SymbType_TAG* SymbType_ptr;
#define VAR_DOMAIN(x) (reinterpret_cast<VarDomain_ptr>(x))

// A walk over a domain: its intervals in ascending order, then its
// literals; inside each, its values. The caller owns the record.
struct VDIter {
  int phase;  // 0 on the intervals, 1 on the literals
  Ssiter interval;
  int64_t value_index;  // -1 once the current interval or literal is exhausted
  Set_t literals;
  Set_Iterator_t literal;
  VarDomain_ptr domain;
};

// An empty domain, the caller's (VarDomain_destroy).
VarDomain_ptr VarDomain_create(KorvuEnv_ptr env);
void VarDomain_destroy(VarDomain_ptr self);
VarDomain_ptr VarDomain_copy(const VarDomain_ptr self);

bool VarDomain_is_empty(const VarDomain_ptr self);
bool VarDomain_is_undef(const VarDomain_ptr self);
bool VarDomain_is_singleton(const VarDomain_ptr self);
// Drops the contents; true when the domain was not undefined before.
bool VarDomain_set_undef(VarDomain_ptr self);

// Each returns true when the domain changed. A value is a number, a word
// constant, a range a..b, or a literal; an interval's bounds are numbers or
// words of one kind (a word interval whose low bound is above its high one
// wraps around the width; an integer one is empty).
bool VarDomain_add_value(VarDomain_ptr self, node_ptr value);
bool VarDomain_add_values(VarDomain_ptr self, Set_t values);
bool VarDomain_add_interval(VarDomain_ptr self, node_ptr low, node_ptr high);
bool VarDomain_union(VarDomain_ptr self, const VarDomain_ptr other);
// Afterwards the domain holds exactly the values of both. An undefined
// other leaves it unchanged; an undefined self becomes a copy of other.
void VarDomain_intersection(VarDomain_ptr self, const VarDomain_ptr other);
bool VarDomain_contains(const VarDomain_ptr self, const VarDomain_ptr other);

// Bits that encode the values: -1 undefined, 0 empty, else at least 1. A
// count that does not fit 64 bits makes the domain undefined.
int VarDomain_compute_width(VarDomain_ptr self);
// An enumeration of the domain's values (the Boolean type for truth values
// alone), the caller's; null when undefined, when its intervals are words (a
// word domain keeps its word type) or when it mixes truth values and
// numbers.
SymbType_ptr VarDomain_get_symb_type(const VarDomain_ptr self);
void VarDomain_print(VarDomain_ptr self, FILE* file);

void VarDomain_first(const VarDomain_ptr self, VDIter* iter);
bool VDIter_is_valid_interval(const VDIter* iter);
void VDIter_next_interval(VDIter* iter);
// The current interval (literal null) or literal (interval null).
void VDIter_interval(const VDIter* iter, RRInterval_ptr* interval, node_ptr* literal);
uint64_t VDIter_interval_size(const VDIter* iter);
void VDIter_restart_value(VDIter* iter);
bool VDIter_is_valid_value(const VDIter* iter);
void VDIter_next_value(VDIter* iter);
node_ptr VDIter_interval_value(const VDIter* iter);

#endif
