// The record of the assignment getter, for the subclasses that chain to its
// initialiser and de-initialiser.
#ifndef TESK_CORE_PARAM_TESK_ASSIGNMENTS_GETTER_PRIVATE_H
#define TESK_CORE_PARAM_TESK_ASSIGNMENTS_GETTER_PRIVATE_H

#include "tesk/core/param/TeskAssignmentsGetter.h"

typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BoolEnc_TAG* BoolEnc_ptr;

// Statuses of an evaluation.
enum {
  TESK_ASSIGNMENTS_SAT = 0,
  TESK_ASSIGNMENTS_UNSAT = 1,
  TESK_ASSIGNMENTS_ERROR = 2,
  TESK_ASSIGNMENTS_NOT_EVALUATED = 3,
};

struct TeskAssignmentsGetter_TAG {
  KorvuEnv_ptr env;
  BroxEnc_ptr brox_enc;
  BddEnc_ptr bdd_enc;
  BoolEnc_ptr bool_enc;
  int bound;
  SymbTable_ptr symb_table;
  SymbLayer_ptr layer;    // null when no parameter is declared
  Set_t assignments;      // handed to the caller
  Set_t declared_params;  // resolved names of the layer's parameters
  int status;
  node_ptr expression;
  bool cut;  // the last evaluation stopped at the bound with models left
  // The SMT encoder has had a layer committed: the next layer needs a
  // fresh one.
  bool encoder_used;
};

void tesk_assignments_getter_init(TeskAssignmentsGetter_ptr self, KorvuEnv_ptr env);
void tesk_assignments_getter_deinit(TeskAssignmentsGetter_ptr self);

#endif
