// The result writer of a refinement check: per component, per refined
// contract and per proof obligation, the text lines and the "Component",
// "Contract", "CheckResult" and "Value" elements of the result document,
// then the summary.
//
// A run: begin; per component print_component; per contract
// print_refinedby; per obligation print_proof_type then print_value;
// print_footer for each element opened; end.
#ifndef TESK_CORE_DUMPERS_CHECK_REFINEMENT_DUMPER_H
#define TESK_CORE_DUMPERS_CHECK_REFINEMENT_DUMPER_H

#include "korvu/core/set/Set.h"
#include "tesk/core/CheckRefinementResult.h"
#include "tesk/core/dumpers/TeskCheckDumper.h"

typedef struct CheckRefinementDumper_TAG* CheckRefinementDumper_ptr;

#define CHECK_REFINEMENT_DUMPER(x) (reinterpret_cast<CheckRefinementDumper_ptr>(x))

// The result is read, not owned. Destroyed between begin and end, the
// writer also takes the text's indentation back to none.
CheckRefinementDumper_ptr CheckRefinementDumper_create(KorvuEnv_ptr env, TeskOutputMgr_ptr out,
                                                       CheckRefinementResult_ptr result);
void CheckRefinementDumper_destroy(CheckRefinementDumper_ptr self);
CheckRefinementResult_ptr CheckRefinementDumper_get_result(const CheckRefinementDumper_ptr self);

void CheckRefinementDumper_begin(CheckRefinementDumper_ptr self);
void CheckRefinementDumper_end(CheckRefinementDumper_ptr self);

// The header of a component; its "Component" element only when one of its
// contracts is refined.
void CheckRefinementDumper_print_component(CheckRefinementDumper_ptr self,
                                           TeskComponent_ptr component);
// The refinement of a contract by its refiners (a set of instance.contract
// names); its "Contract" element only when it is refined.
void CheckRefinementDumper_print_refinedby(CheckRefinementDumper_ptr self,
                                           TeskComponent_ptr component, TeskContract_ptr contract,
                                           Set_t refiners);
// Opens one obligation: kind 1 the contract's implementation, otherwise a
// subcontract's environment.
void CheckRefinementDumper_print_proof_type(CheckRefinementDumper_ptr self,
                                            TeskContract_ptr contract, int kind);
// Only the text lines of a refinement (when refiners is not null) and of a
// proof type: in summary mode the XML elements were opened while the output
// was silenced, and a failed check still shows what it checked.
void CheckRefinementDumper_print_check_lines(CheckRefinementDumper_ptr self,
                                             TeskComponent_ptr component, TeskContract_ptr contract,
                                             Set_t refiners, TeskContract_ptr checked, int kind);
// The verdict of (component, contract, subcontract or null); closes the
// obligation.
void CheckRefinementDumper_print_value(CheckRefinementDumper_ptr self, TeskComponent_ptr component,
                                       TeskContract_ptr contract, TeskContract_ptr subcontract,
                                       int kind);
// Closes the innermost element and lowers the text indentation.
void CheckRefinementDumper_print_footer(CheckRefinementDumper_ptr self);
// Closes the "Component" element print_component opened for the component,
// if it opened one; the text is left as it is. For walks that write a
// component's subcomponent types after it: without it their elements would
// nest in the parent's.
void CheckRefinementDumper_print_component_footer(CheckRefinementDumper_ptr self,
                                                  TeskComponent_ptr component);
// The header of one contract's check on its own.
void CheckRefinementDumper_print_checking(CheckRefinementDumper_ptr self, TeskContract_ptr contract,
                                          TeskComponent_ptr component);

#endif
