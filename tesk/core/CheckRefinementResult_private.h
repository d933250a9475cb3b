// The records of the refinement result, for the parametric result that
// extends both.
#ifndef TESK_CORE_CHECK_REFINEMENT_RESULT_PRIVATE_H
#define TESK_CORE_CHECK_REFINEMENT_RESULT_PRIVATE_H

#include "korvu/core/utils/assoc.h"
#include "tesk/core/CheckRefinementResult.h"

struct CrrSingleResult_TAG {
  node_ptr contract_name;
  int trace_index;
  int proof_type;
  int value;
};

struct CheckRefinementResult_TAG {
  TeskSpec_ptr spec;  // not owned
  // (component name, contract name, obligation name) triple -> single
  // result; owns keys and values.
  hash_ptr results;
  int summary;
  // Frees one entry of the table (the triple and the single result); a
  // subclass puts its own.
  ST_PFSR free_entry;
};

void check_refinement_result_init(CheckRefinementResult_ptr self, TeskSpec_ptr spec);
void check_refinement_result_deinit(CheckRefinementResult_ptr self);

void crr_single_result_init(CrrSingleResult_ptr self);
void crr_single_result_deinit(CrrSingleResult_ptr self);

#endif
