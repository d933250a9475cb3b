// The properties a contract model registers in the contract property
// database: the assumption and guarantee of every contract, the assertions,
// the validation properties and the formulas checked on traces, with the
// names the property commands use (component.contract.ASSUMPTION,
// component.assertion, component.property).
#ifndef TESK_CORE_TESK_SPEC_PROPS_H
#define TESK_CORE_TESK_SPEC_PROPS_H

#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/prop/TeskProp.h"

// Each answers the index of the property it registered (the guarantee's
// for a contract).
int TeskSpec_add_contract_property(TeskSpec_ptr spec, TeskContract_ptr contract,
                                   TeskComponent_ptr component);
int TeskSpec_add_ltlspec_property(TeskSpec_ptr spec, node_ptr assertion,
                                  TeskComponent_ptr component);
int TeskSpec_add_validation_property(TeskSpec_ptr spec, TeskValidationProp_ptr prop,
                                     node_ptr formula, TeskComponent_ptr component,
                                     unsigned category);
// The text read as an LTL formula of the component (the system when none);
// -1 when it does not read, the reader has said why.
int TeskSpec_add_trace_property(TeskSpec_ptr spec, const char* formula,
                                TeskComponent_ptr component);
// Records a check's outcome on the property of that name; a trace other
// than -1 becomes its trace and joins its witnesses (its counterexamples
// for a failed entailment or proof obligation). Answers arch.
bool TeskSpec_update_property(TeskSpec_ptr spec, node_ptr name, unsigned status, int trace,
                              bool arch);
// The same on the given property of the database.
void TeskSpec_update_prop(TeskSpec_ptr spec, TeskProp_ptr prop, unsigned status, int trace,
                          bool arch);
// component.contract.ASSUMPTION (or GUARANTEE) in the empty context.
node_ptr TeskSpec_construct_contract_name_prop(TeskSpec_ptr spec, TeskComponent_ptr component,
                                               TeskContract_ptr contract, bool assumption);

#endif
