// Range extraction: for every variable of a flat model, a domain that
// over-approximates the values it can take, from its type, from the
// relational constraints on it (INVAR for state and frozen variables, TRANS
// for inputs) and from its assignments, evaluated by interval arithmetic up
// to a fixpoint.
//
// A range map is a hash_ptr from variable names (never next(v)) to their
// VarDomain; the map owns its domains (Simp_RangeRed_free_var_ranges).
// Problems in the model (contradictory constraints, types without a range,
// unhandled expressions) are warnings on the error stream: the variable then
// keeps the whole range of its type. A loop among the assignments is an
// internal error of the error manager.
#ifndef TABRI_CORE_SIMP_RANGE_RED_RANGE_H
#define TABRI_CORE_SIMP_RANGE_RED_RANGE_H

#include <cstdio>

#include "korvu/core/set/Set.h"
#include "korvu/core/utils/assoc.h"
#include "tabri/core/simp/range_red/VarDomain.h"

typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

// The caller's. The limit bounds the passes of the next-state fixpoint (0:
// none); a variable still growing after it gets its whole invariant range.
hash_ptr Simp_RangeRed_extract_var_ranges(KorvuEnv_ptr env, SexpFsm_ptr fsm, int fixpoint_limit);
void Simp_RangeRed_free_var_ranges(hash_ptr ranges);
// The map's own domain (not a copy), or null.
VarDomain_ptr Simp_RangeRed_get_var_range(hash_ptr ranges, node_ptr var);
// The map takes the domain (and destroys the one it replaces).
void Simp_range_set_var_range(hash_ptr ranges, node_ptr var, VarDomain_ptr domain);
// A new domain of the values of an expression over the map's ranges.
VarDomain_ptr Simp_range_compute_range(KorvuEnv_ptr env, SymbTable_ptr st, hash_ptr ranges,
                                       node_ptr expr);
// For every x <= c of the set, x gets the range from its type's minimum to
// c (a later bound on x replaces an earlier one). The caller's map.
hash_ptr Simp_RangeRed_extract_var_ranges_from_preds(KorvuEnv_ptr env, SymbTable_ptr st,
                                                     Set_t upper_bounds);
// "Range of 'x': <domain>" for every entry.
void Simp_RangeRed_print_var_ranges(KorvuEnv_ptr env, hash_ptr ranges, FILE* file);

#endif
