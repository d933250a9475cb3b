// The result writer of the check of a leaf component's implementation
// against its contracts: per contract the text line and the "Contract",
// "CheckResult" and "Value" elements, with the counterexample of a violated
// contract. The engines print no trace during the run; the writer does.
//
// A run: begin; per contract print_checking, the check, print_counterexample
// (when the check ran without error), print_prop_status; end.
#ifndef TESK_CORE_DUMPERS_CHECK_IMPLEMENTATION_DUMPER_H
#define TESK_CORE_DUMPERS_CHECK_IMPLEMENTATION_DUMPER_H

#include "korvu/core/node/node.h"
#include "tesk/core/dumpers/TeskCheckDumper.h"

typedef struct CheckImplementationDumper_TAG* CheckImplementationDumper_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct TeskContract_TAG* TeskContract_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;

#define CHECK_IMPLEMENTATION_DUMPER(x) (reinterpret_cast<CheckImplementationDumper_ptr>(x))

// env is the environment the implementation is checked in: its streams and
// trace manager are the ones used.
CheckImplementationDumper_ptr CheckImplementationDumper_create(KorvuEnv_ptr env,
                                                               TeskOutputMgr_ptr out);
void CheckImplementationDumper_destroy(CheckImplementationDumper_ptr self);

// "TeskResult" and "Component" (type: the name) in the XML formats.
void CheckImplementationDumper_begin(CheckImplementationDumper_ptr self, node_ptr component_name);
void CheckImplementationDumper_end(CheckImplementationDumper_ptr self);

void CheckImplementationDumper_print_checking(CheckImplementationDumper_ptr self,
                                              TeskContract_ptr contract,
                                              TeskComponent_ptr component);
// With "counter_examples" on and the property false: its trace, as a
// "counter-example" element of the document and as changes-only text.
void CheckImplementationDumper_print_counterexample(CheckImplementationDumper_ptr self,
                                                    Prop_ptr property);
// The verdict by the property's status (unchecked, true or false); closes
// the contract's elements.
void CheckImplementationDumper_print_prop_status(CheckImplementationDumper_ptr self,
                                                 Prop_ptr property);

#endif
