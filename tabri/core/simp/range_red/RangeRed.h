// Range reduction: a model in which every variable whose range is smaller
// than its type is replaced by a narrower support variable, named by the
// quoted "_" and the variable's name, and a DEFINE that maps the support
// value back (a 16-bit word taking 5 values becomes a 3-bit word, an
// integer enumeration 10..12, 40..41 becomes 0..4 plus an offset); a
// variable with one value becomes a DEFINE of it. The reduced model is a new
// symbol table and flat hierarchy. Also the guessing of counter invariants.
//
// The object owns its reduced hierarchy and its ranges; the reduced symbol
// table belongs to whoever uses the reduced model. Variables of types that
// have no reduction (integers, reals) are kept unchanged with a warning.
#ifndef TABRI_CORE_SIMP_RANGE_RED_RANGE_RED_H
#define TABRI_CORE_SIMP_RANGE_RED_RANGE_RED_H

#include <cstdio>

#include "korvu/core/set/Set.h"
#include "korvu/core/utils/assoc.h"

typedef struct RangeRed_TAG* RangeRed_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

RangeRed_ptr RangeRed_create(SexpFsm_ptr fsm);
void RangeRed_destroy(RangeRed_ptr self);

int RangeRed_get_fixpoint(const RangeRed_ptr self);
void RangeRed_set_fixpoint(RangeRed_ptr self, int limit);
void RangeRed_enable_detect_normal_ranges(RangeRed_ptr self);
void RangeRed_disable_detect_normal_ranges(RangeRed_ptr self);
void RangeRed_enable_detect_counters(RangeRed_ptr self);
void RangeRed_disable_detect_counters(RangeRed_ptr self);
bool RangeRed_detect_counters_enabled(const RangeRed_ptr self);

// Computes the ranges and declares the reduced symbols.
void RangeRed_build_language(RangeRed_ptr self);
// Builds the reduced hierarchy; requires the language.
void RangeRed_build_hierarchy(RangeRed_ptr self);
// A new machine of the reduced hierarchy, the caller's.
SexpFsm_ptr RangeRed_build_reduced_fsm(RangeRed_ptr self);
// Writes the reduced model as one module; 0.
int RangeRed_write_reduced_model(RangeRed_ptr self, FILE* out);
FlatHierarchy_ptr RangeRed_get_reduced_hierarchy(RangeRed_ptr self);
SymbTable_ptr RangeRed_get_reduced_symb_table(RangeRed_ptr self);
// The variables that became DEFINEs.
Set_t RangeRed_get_recoded_vars(RangeRed_ptr self);

// The reduced machine of a machine (its symbol table is the caller's with
// it, SexpFsm_get_symb_table).
SexpFsm_ptr Simp_RangeRed_reduce_ranges(SexpFsm_ptr fsm);
// An object with the reduced model built; a limit of -1 keeps the default.
RangeRed_ptr Simp_RangeRed_compute_reduced_model(SexpFsm_ptr fsm, int fixpoint_limit,
                                                 bool detect_normal_ranges, bool detect_counters);

// Counter invariants: an unsigned word variable alone in its predicate
// cluster, initialised and assigned constants and compared with constants,
// is guessed to stay at most the greatest of them. A set of x <= c, the
// caller's.
Set_t Simp_RangeRed_detect_counter_invariants(KorvuEnv_ptr env, FlatHierarchy_ptr fh);
// Whether a guess is proved: true only when the check establishes it.
typedef bool (*SimpCounterCheck)(KorvuEnv_ptr env, FlatHierarchy_ptr fh, node_ptr guess);
// The guesses the check proves (none without a check); a guess that is not
// proved is reported and left out, never used as if it held.
Set_t Simp_RangeRed_detect_and_check_counter_invariants(KorvuEnv_ptr env, FlatHierarchy_ptr fh,
                                                        SimpCounterCheck check);
// The check by SAT-based bounded model checking (the dual algorithm) on
// the environment's model, which needs its BMC set up; without it nothing
// is proved.
bool Simp_RangeRed_detect_cnt_check_invar(KorvuEnv_ptr env, FlatHierarchy_ptr fh, node_ptr guess);

#endif
