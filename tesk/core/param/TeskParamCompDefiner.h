// The definition of a component instance: a copy of a parametric component
// type in which every parametric declaration that the values of its
// architecture parameters decide has become an ordinary one. What the
// values leave open stays parametric.
#ifndef TESK_CORE_PARAM_TESK_PARAM_COMP_DEFINER_H
#define TESK_CORE_PARAM_TESK_PARAM_COMP_DEFINER_H

#include "korvu/core/node/node.h"

typedef struct TeskInstantiator_TAG* TeskInstantiator_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;

// The component defined for the assignment (a CONS list of EQDEF(parameter,
// value); only the type's architecture parameters count). Definitions are
// kept in the instantiator's partial-component cache per type name and
// values, which owns them: a caller that stores the result takes a copy.
TeskComponent_ptr TeskParamCompDefiner_define_component(TeskInstantiator_ptr inst,
                                                        TeskComponent_ptr type,
                                                        node_ptr assignment);

// The same definition for a type that is defined once only (one without
// architecture parameters): it is not cached, and the caller owns it.
TeskComponent_ptr TeskParamCompDefiner_define_component_once(TeskInstantiator_ptr inst,
                                                             TeskComponent_ptr type,
                                                             node_ptr assignment);

#endif
