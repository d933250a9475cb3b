// Which parameters of which component type are architecture parameters:
// the parameters that size port and subcomponent arrays, bound index ranges
// and decide guards, and the parent parameters that feed one of those of a
// subcomponent through a connection. The table belongs to the instantiator;
// a type is looked up by its name before instantiation, so every instance
// of a type shares the type's entry.
#ifndef TESK_CORE_PARAM_TESK_ARCH_PARAM_HANDLER_H
#define TESK_CORE_PARAM_TESK_ARCH_PARAM_HANDLER_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/assoc.h"

typedef struct TeskInstantiator_TAG* TeskInstantiator_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;

// The pairs are DOT(component type name, parameter atom); the set is only
// read.
void TeskArchParamHandler_add_arch_parameters_from_collector(TeskInstantiator_ptr inst,
                                                             Set_t pairs);
// A parameter of a component that a connection feeds into an architecture
// parameter of a subcomponent becomes one too, bottom up from the system.
void TeskArchParamHandler_recognize_arch_parameters(TeskInstantiator_ptr inst);
bool TeskArchParamHandler_is_an_arch_parameter(TeskInstantiator_ptr inst,
                                               const TeskComponent_ptr component, node_ptr symbol);
hash_ptr TeskArchParamHandler_get_arch_param_assoc(TeskInstantiator_ptr inst);
// The component's set (owned by the table), or the empty set.
Set_t TeskArchParamHandler_get_component_arch_parameters(TeskInstantiator_ptr inst,
                                                         const TeskComponent_ptr component);
bool TeskArchParamHandler_is_component_parametric(TeskInstantiator_ptr inst,
                                                  const TeskComponent_ptr component);
// A new set of DOT(component name, parameter) for every architecture
// parameter of every component of the held contract model that has no
// value in that component.
Set_t TeskArchParamHandler_get_non_instantiated_parameters(TeskInstantiator_ptr inst);

#endif
