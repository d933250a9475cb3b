// The result writer of contract tightening: the "TightenContractRef"
// element of one tightening with its sets of tightened contracts, and the
// tightened formulas as text on the error stream. It leaves the trace
// plugins alone.
#ifndef TESK_CORE_DUMPERS_TIGHTEN_CONTRACT_REFINEM_DUMPER_H
#define TESK_CORE_DUMPERS_TIGHTEN_CONTRACT_REFINEM_DUMPER_H

#include "korvu/core/node/node.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"

typedef struct TightenContractRefinemDumper_TAG* TightenContractRefinemDumper_ptr;
typedef struct TeskSpec_TAG* TeskSpec_ptr;

// Neither the specification (whose environment is used) nor the output
// manager is owned.
TightenContractRefinemDumper_ptr TightenContractRefinemDumper_create(TeskSpec_ptr spec,
                                                                     TeskOutputMgr_ptr out);
void TightenContractRefinemDumper_destroy(TightenContractRefinemDumper_ptr self);

// XML only: "TeskResult" at begin; end closes "TightenContractRef" and
// "TeskResult".
void TightenContractRefinemDumper_begin(TightenContractRefinemDumper_ptr self);
void TightenContractRefinemDumper_end(TightenContractRefinemDumper_ptr self);
// approach: "Top-down" or "Bottom-up".
void TightenContractRefinemDumper_print_input_contract(TightenContractRefinemDumper_ptr self,
                                                       node_ptr contract, node_ptr component,
                                                       const char* approach);
void TightenContractRefinemDumper_start_tighten_contracts(TightenContractRefinemDumper_ptr self);
void TightenContractRefinemDumper_end_tighten_contracts(TightenContractRefinemDumper_ptr self);
// One tightened formula: of a subcontract in a subcomponent, or (without a
// subcomponent) of a parent contract, numbered from 1; of its assumption or
// its guarantee.
void TightenContractRefinemDumper_print_tighten_contract(TightenContractRefinemDumper_ptr self,
                                                         node_ptr contract, node_ptr subcomponent,
                                                         node_ptr formula, bool is_subcontract,
                                                         bool is_assumption);

#endif
