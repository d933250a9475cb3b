// The TeskContract record and the routines subclasses chain to.
#ifndef TESK_CORE_TESK_CONTRACT_PRIVATE_H
#define TESK_CORE_TESK_CONTRACT_PRIVATE_H

#include "korvu/core/utils/EnvObject_private.h"
#include "tesk/core/TeskContract.h"

struct TeskContract_TAG {
  EnvObject_TAG __parent__;
  node_ptr id;
  node_ptr assumption_assertion;
  node_ptr guarantee_assertion;
  node_ptr assumption;
  node_ptr guarantee;
  bool assumption_is_assertion;
  bool guarantee_is_assertion;
  // The lines the formulas were written at, kept apart from the formulas,
  // whose shared nodes carry the line of whoever made them first.
  int assumption_line;
  int guarantee_line;
  void (*normalize)(TeskContract_ptr self);
};

void tesk_contract_init(TeskContract_ptr self, KorvuEnv_ptr env);
void tesk_contract_deinit(TeskContract_ptr self);
void tesk_contract_copy_aux(const TeskContract_ptr self, TeskContract_ptr copy);
void tesk_contract_normalize(TeskContract_ptr self);
// Records the lines of the formulas as written.
void tesk_contract_set_written_lines(TeskContract_ptr self, node_ptr assumption,
                                     node_ptr guarantee);

#endif
