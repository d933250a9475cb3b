// Circuit inlining: variables that a formula's top-level conjunction fixes
// are replaced by their definitions. Results are cached per manager and
// reference counted.
#ifndef TABRI_CORE_RBC_INLINE_RESULT_H
#define TABRI_CORE_RBC_INLINE_RESULT_H

#include "tabri/core/rbc/ConjSet.h"
#include "tabri/core/rbc/rbc.h"

typedef struct InlineResult_TAG* InlineResult_ptr;

// The result for f with one reference for the caller (InlineResult_destroy).
InlineResult_ptr RbcInline_apply_inlining(Rbc_Manager* rbc_manager, Rbc f);
InlineResult_ptr rbc_inlining_cache_lookup_result(Rbc_Manager* rbc_manager, Rbc f);

InlineResult_ptr InlineResult_create(Rbc_Manager* rbc_manager, Rbc f);
InlineResult_ptr InlineResult_ref(InlineResult_ptr self);
void InlineResult_destroy(InlineResult_ptr self);
InlineResult_ptr InlineResult_copy(const InlineResult_ptr self);
Rbc InlineResult_get_original_f(InlineResult_ptr self);
Rbc InlineResult_get_inlined_f(InlineResult_ptr self);
Rbc InlineResult_get_c(InlineResult_ptr self);
Rbc InlineResult_get_inlined_f_and_c(InlineResult_ptr self);

#endif
