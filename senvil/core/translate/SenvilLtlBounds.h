// Candidate values of the k-zeno bound of a discretised hybrid network: the
// constant 1, the constants and frozen variables of the processes'
// invariants and transitions (of the integers, only the largest), and per
// mode of every process with continuous variables the crossing times
// after which the variables, moving at their rates, reach the boundary of
// a predicate of the mode invariant or of the transition relation.
//
// Lists are new Olists of expressions of the source environment, the
// caller's. A calculator holds nothing between calls. A quotient over a
// variable inside a crossing time stops with an internal error.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_LTL_BOUNDS_H
#define SENVIL_CORE_TRANSLATE_SENVIL_LTL_BOUNDS_H

#include <cstdio>

#include "korvu/core/utils/Olist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilLtlBounds_TAG* SenvilLtlBounds_ptr;
typedef struct SenvilHyb2Disc_TAG* SenvilHyb2Disc_ptr;

// Bound modes.
enum { SENVIL_BOUNDS_ONE = 0, SENVIL_BOUNDS_WEAK = 1, SENVIL_BOUNDS_ALL = 2 };

SenvilLtlBounds_ptr SenvilLtlBounds_create(SenvilHyb2Disc_ptr translation);
void SenvilLtlBounds_destroy(SenvilLtlBounds_ptr self);
// Mode 0: [1]; 1: the weak bounds then 1; 2: those then the model bounds.
Olist_ptr SenvilLtlBounds_compute_bound(SenvilLtlBounds_ptr self, int mode);
Olist_ptr SenvilLtlBounds_compute_weak_bound(SenvilLtlBounds_ptr self);
Olist_ptr SenvilLtlBounds_compute_bound_model(SenvilLtlBounds_ptr self);

// "List of bounds found for the models:" and every bound of mode 2 of the
// environment's stored discretisation; 0.
int SenvilLtl_get_bounds(KorvuEnv_ptr env, FILE* out);
void SenvilLtl_init(KorvuEnv_ptr env);
void SenvilLtl_quit(KorvuEnv_ptr env);

#endif
