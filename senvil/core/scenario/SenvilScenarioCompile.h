// Scenario compilation: the declarations read from a scenario file become
// message sequences, charts and the extended chart that chains them.
//
// Ownership: the tree is read, not changed. The result is the caller's
// (SenvilExtendedMSC_destroy); sequences and charts it does not reach are
// freed before returning. An undeclared sequence or chart and a missing
// extended chart are reported on the error stream and end the command with
// status 1 through the error manager; a second extended chart and an
// unknown declaration are internal errors.
#ifndef SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_COMPILE_H
#define SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_COMPILE_H

#include "korvu/core/utils/node_fwd.h"
#include "senvil/core/scenario/SenvilExtendedMSC.h"

typedef struct EnvObject_TAG* EnvObject_ptr;

// The model object supplies the environment; with flatten set, invariants
// and conditions are flattened in their sequence's context.
SenvilExtendedMSC_ptr senvil_scenario_compile(node_ptr declarations, EnvObject_ptr model,
                                              bool flatten);

#endif
