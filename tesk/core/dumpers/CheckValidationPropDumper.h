// The result writer of the validation-property checks: per property the
// verdict line and the "ValidationProp", "CheckResult" and "Value"
// elements, with the witnesses and counterexamples and, on request, the
// unsat cores of unsatisfiable questions.
//
// A run: begin; per property print_property, the check, print_result, per
// core start_print_unsat_core, print_sub_formula per subformula and
// end_print_unsat_core, then end_result; end.
#ifndef TESK_CORE_DUMPERS_CHECK_VALIDATION_PROP_DUMPER_H
#define TESK_CORE_DUMPERS_CHECK_VALIDATION_PROP_DUMPER_H

#include "korvu/core/node/node.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/dumpers/TeskCheckDumper.h"

typedef struct CheckValidationPropDumper_TAG* CheckValidationPropDumper_ptr;

#define CHECK_VALIDATION_PROP_DUMPER(x) (reinterpret_cast<CheckValidationPropDumper_ptr>(x))

// unsat_cores: cores were requested; whole_arch: the properties are checked
// on the whole architecture, whose traces the writer puts in the document
// itself.
CheckValidationPropDumper_ptr CheckValidationPropDumper_create(KorvuEnv_ptr env,
                                                               TeskOutputMgr_ptr out,
                                                               bool unsat_cores, bool whole_arch);
void CheckValidationPropDumper_destroy(CheckValidationPropDumper_ptr self);

void CheckValidationPropDumper_begin(CheckValidationPropDumper_ptr self);
void CheckValidationPropDumper_end(CheckValidationPropDumper_ptr self);
bool CheckValidationPropDumper_has_begun(const CheckValidationPropDumper_ptr self);

// The run checks the consistency of all contracts of components: the
// verdict lines say "Consistency of component".
void CheckValidationPropDumper_set_comp_consistency_check(CheckValidationPropDumper_ptr self);
void CheckValidationPropDumper_set_check_whole_arch(CheckValidationPropDumper_ptr self);
void CheckValidationPropDumper_unset_check_whole_arch(CheckValidationPropDumper_ptr self);

// XML only: opens the property's elements.
void CheckValidationPropDumper_print_property(CheckValidationPropDumper_ptr self, node_ptr name,
                                              TeskValidationProp_ptr prop);
// The verdict of a check. result: for consistency 0 consistent, 1
// inconsistent; for possibility 0 not possible; for entailment 0 entailed;
// otherwise for those two the number of the witness or counterexample
// trace; -1 no verdict.
// The result of a possibility or an entailment whose question the engine
// violated without building a trace (counterexamples switched off): the
// possibility holds, the entailment fails, and no trace is shown.
constexpr int kValidationFailsWithoutTrace = -3;

void CheckValidationPropDumper_print_result(CheckValidationPropDumper_ptr self, int result,
                                            node_ptr name, TeskValidationProp_ptr prop);
// XML only: closes the property's elements.
void CheckValidationPropDumper_end_result(CheckValidationPropDumper_ptr self);
// Whether unsat cores were requested.
bool CheckValidationPropDumper_get_unsat_cores(const CheckValidationPropDumper_ptr self);
// XML only: one unsat core, numbered from 1, and its subformulas.
void CheckValidationPropDumper_start_print_unsat_core(CheckValidationPropDumper_ptr self,
                                                      int number, node_ptr core);
void CheckValidationPropDumper_end_print_unsat_core(CheckValidationPropDumper_ptr self);
void CheckValidationPropDumper_print_sub_formula(CheckValidationPropDumper_ptr self, node_ptr name,
                                                 node_ptr formula);

#endif
