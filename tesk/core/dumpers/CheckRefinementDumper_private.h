// The record of the refinement result writer, for subclasses.
#ifndef TESK_CORE_DUMPERS_CHECK_REFINEMENT_DUMPER_PRIVATE_H
#define TESK_CORE_DUMPERS_CHECK_REFINEMENT_DUMPER_PRIVATE_H

#include "tesk/core/dumpers/CheckRefinementDumper.h"
#include "tesk/core/dumpers/TeskCheckDumper_private.h"

struct CheckRefinementDumper_TAG {
  TeskCheckDumper_TAG parent;
  void* result;  // a refinement result, or its parametric form in subclasses
  void (*print_value)(CheckRefinementDumper_ptr self, TeskComponent_ptr component,
                      TeskContract_ptr contract, TeskContract_ptr subcontract, int kind);
};

void check_refinement_dumper_init(CheckRefinementDumper_ptr self, KorvuEnv_ptr env,
                                  TeskOutputMgr_ptr out, void* result);
void check_refinement_dumper_deinit(CheckRefinementDumper_ptr self);

#endif
