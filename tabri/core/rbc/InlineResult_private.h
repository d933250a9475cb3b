// The inlining result's record.
#ifndef TABRI_CORE_RBC_INLINE_RESULT_PRIVATE_H
#define TABRI_CORE_RBC_INLINE_RESULT_PRIVATE_H

#include "tabri/core/rbc/InlineResult.h"

struct InlineResult_TAG {
  Rbc_Manager* manager;
  ConjSet_ptr conj;
  Rbc f;       // the input formula
  Rbc conj_f;  // the formula as rebuilt by the inlining visit
  Rbc inlined_f;
  Rbc inlined_f_and_c;  // null until requested
  Rbc c;                // null until requested
  int ref_count;
};

#endif
