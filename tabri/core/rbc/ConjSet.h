// Conjunct sets of circuit inlining: variables fixed by a formula's
// top-level conjunction with the circuits they are fixed to.
#ifndef TABRI_CORE_RBC_CONJ_SET_H
#define TABRI_CORE_RBC_CONJ_SET_H

#include <cstdio>

#include "tabri/core/rbc/rbc.h"

typedef struct ConjSet_TAG* ConjSet_ptr;

ConjSet_ptr ConjSet_create(Rbc_Manager* rbc_manager);
void ConjSet_destroy(ConjSet_ptr self);
ConjSet_ptr ConjSet_copy(const ConjSet_ptr self);
// Keeps, of two assignments of one variable, the one with fewer
// dependencies (the newer one on a tie).
void ConjSet_add_var_assign(ConjSet_ptr self, Rbc var, Rbc expr);
void ConjSet_inherit_from(ConjSet_ptr self, const ConjSet_ptr other);
void ConjSet_flattenize(ConjSet_ptr self);
Rbc ConjSet_substitute(ConjSet_ptr self, Rbc f);
Rbc ConjSet_conjoin(ConjSet_ptr self, Rbc f);
void ConjSet_print(const ConjSet_ptr self, FILE* file);

#endif
