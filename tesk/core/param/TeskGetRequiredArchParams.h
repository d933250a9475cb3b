// The architecture parameters a system needs, qualified by their instance
// path from the system component, and those of them that still lack a value
// after instantiation.
#ifndef TESK_CORE_PARAM_TESK_GET_REQUIRED_ARCH_PARAMS_H
#define TESK_CORE_PARAM_TESK_GET_REQUIRED_ARCH_PARAMS_H

#include <cstdio>

#include "korvu/core/set/Set.h"

typedef struct TeskInstantiator_TAG* TeskInstantiator_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;

// Adds to out every architecture parameter of the component and, through
// its subcomponents, of the instance tree below it, each qualified by the
// handler's current instance path. Consecutive elements inst[a] .. inst[b]
// of one array of one type are visited once, as the path inst[a..b].
void TeskGetRequiredArchParams_get_required_parameters(TeskInstantiator_ptr instantiator,
                                                       TeskComponent_ptr component, Set_t* out);

// On an instantiated contract model: stores in the instantiator's handler
// the required parameters of the system that no assignment, constant
// connection or other connection provides, and prints them into out
// (compact, with index ranges, when compact is set).
void TeskGetRequiredArchParams_print_not_found_parameters(TeskInstantiator_ptr instantiator,
                                                          FILE* out, bool compact);

#endif
