// The architecture parameters of a contract model: the parameters of each
// component type that decide which ports, subcomponents, connections,
// contracts and refinements exist and how often they are replicated.
#ifndef TESK_CORE_PARAM_ARCH_PARAMETER_COLLECTOR_H
#define TESK_CORE_PARAM_ARCH_PARAMETER_COLLECTOR_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct TeskSpec_TAG* TeskSpec_ptr;

// A new set of DOT(component type name, parameter atom), each once, over
// every component type of the contract model.
Set_t ArchParameterCollector_collect(TeskSpec_ptr spec);

#endif
