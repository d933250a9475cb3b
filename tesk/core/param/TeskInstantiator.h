// Instantiation of parametric architectures: starting at the system
// component, each component type is defined with the values of its
// architecture parameters, and each subcomponent instance is instantiated
// in turn with the values that the parameter assignments and the parent's
// connections give it. A type used with different values gets one instance
// type per distinct set of values, named T, T_1, T_2, ... in the order the
// instances are met. The instantiation works in place on the contract model
// it holds.
#ifndef TESK_CORE_PARAM_TESK_INSTANTIATOR_H
#define TESK_CORE_PARAM_TESK_INSTANTIATOR_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

typedef struct TeskInstantiator_TAG* TeskInstantiator_ptr;
typedef struct TeskSpec_TAG* TeskSpec_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct TeskParamFileHandler_TAG* TeskParamFileHandler_ptr;

#define TESK_INSTANTIATOR(x) (reinterpret_cast<TeskInstantiator_ptr>(x))

// Takes over the contract model and the handler; the tables start empty.
TeskInstantiator_ptr TeskInstantiator_create(TeskSpec_ptr spec, TeskParamFileHandler_ptr handler);
// Destroys the handler, the contract model if still held, and everything
// the tables own. Null is accepted.
void TeskInstantiator_destroy(TeskInstantiator_ptr self);

TeskSpec_ptr TeskInstantiator_get_tesk_spec(const TeskInstantiator_ptr self);
// The previous contract model is not destroyed: set null before destroying
// the instantiator to keep it.
void TeskInstantiator_set_tesk_spec(TeskInstantiator_ptr self, TeskSpec_ptr spec);
TeskParamFileHandler_ptr TeskInstantiator_get_param_file_handler(const TeskInstantiator_ptr self);
// Destroys the previous handler.
void TeskInstantiator_set_param_file_handler(TeskInstantiator_ptr self,
                                             TeskParamFileHandler_ptr handler);
// Component type name atom -> Set of architecture parameter atoms.
hash_ptr TeskInstantiator_get_arch_param_assoc(const TeskInstantiator_ptr self);
// CONS(type name, unique assignment) -> defined component (owned).
hash_ptr TeskInstantiator_get_partial_comp_cache(const TeskInstantiator_ptr self);

// Fills the architecture-parameter table from the parametric members of
// every component type, then propagates it upward through connections.
void TeskInstantiator_preprocess_arch_parameters(TeskInstantiator_ptr self);

// Creates an instantiator over the contract model and the handler,
// preprocesses the architecture parameters and instantiates from the system
// component. On success the instantiator holds the (now instantiated)
// contract model. On an error the instantiator and the handler are
// destroyed, the contract model is left to the caller, and the error goes
// on to the caller's recovery point.
TeskInstantiator_ptr Tesk_Instantiate(TeskSpec_ptr spec, TeskParamFileHandler_ptr handler);
void TeskInstantiator_instantiate(TeskInstantiator_ptr self);
// Instantiates the contract model from the root, then checks the parametric
// declarations and drops the connections whose constants were consumed as
// values of subcomponent parameters.
void TeskInstantiator_instantiate_component_levels(TeskInstantiator_ptr self, TeskSpec_ptr spec,
                                                   TeskComponent_ptr root);
// Removes from the contract model the component types that no instance of
// the system reaches and that are parametric, that the system reached
// before the instantiation decided its guards and sizes, or that name, as a
// subcomponent type, a parametric or removed type; the declarations that
// make no instance of a removed type go with it. A configuration whose
// guards leave a type unused is then an instance that reads back, kept or
// written: the compilation of the written model would ask for values that
// nothing gives, and an unused type over a parametric one would hold an
// instance made for other values. A type counts as reached through a
// subcomponent that exists or whose guard or size is not yet decided. A
// type that nothing used before the instantiation stays as written.
void TeskInstantiator_remove_unreached_types(TeskInstantiator_ptr self);
// Defines each component type without architecture parameters that no
// instance of the system reaches as the instantiation defines the reached
// ones, in its place: its subcomponent arrays and guarded subcomponents,
// which only an instantiation declares, are then declared as well, and the
// checks of the complete compilation read it as they read a used type. Its
// subcomponents keep the types they name.
void TeskInstantiator_define_unreached_types(TeskInstantiator_ptr self);
// A new table (the caller frees it): normalised instance name -> CONS list
// of EQDEF(parameter, value) for the architecture parameters of that
// instance's type that the component's connections give a constant. A
// parameter connected to anything else is noted as not required from the
// assignments.
hash_ptr TeskInstantiator_get_params_value_from_connections(TeskInstantiator_ptr self,
                                                            TeskComponent_ptr component);

// Receives each configuration of the automatic instantiation: the
// instantiator holds the instantiated contract model and the handler of the
// configuration's assignments for the length of the call.
typedef void (*TeskInstantiatorConfigFun)(TeskInstantiator_ptr instantiator, const char* base,
                                          int number);
// Enumerates, within the bound, the assignments of the architecture
// parameters that satisfy the parameter assumptions (the handler's values
// kept), instantiates a copy of the contract model for each and hands it to
// the callback, numbered from 0; with nothing left to choose the given
// values are the one configuration. None: the error "Error: cannot find any
// assignment that satisfy the parameter assumptions for the
// specification.". The contract model and the handler are the
// instantiator's again afterwards, also after an error.
void TeskInstantiator_instantiate_all_configs(TeskInstantiator_ptr self, const char* base,
                                              TeskInstantiatorConfigFun callback, int bound);

#endif
