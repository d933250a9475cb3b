// The assignments of values to the architecture parameters of a component
// and of its subcomponents that satisfy their parameter assumptions,
// enumerated with the assignment getter within its bound. The parameters of
// subcomponents are qualified by the instance name.
#ifndef TESK_CORE_PARAM_TESK_ASSIGNMENTS_COLLECTOR_H
#define TESK_CORE_PARAM_TESK_ASSIGNMENTS_COLLECTOR_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct TeskAssignmentsCollector_TAG* TeskAssignmentsCollector_ptr;
typedef struct TeskInstantiator_TAG* TeskInstantiator_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;

#define TESK_ASSIGNMENTS_COLLECTOR(x) (reinterpret_cast<TeskAssignmentsCollector_ptr>(x))

// The instantiator is not owned; it gives the contract model, the
// architecture parameters and the component definitions.
TeskAssignmentsCollector_ptr TeskAssignmentsCollector_create(TeskInstantiator_ptr instantiator,
                                                             KorvuEnv_ptr env);
void TeskAssignmentsCollector_destroy(TeskAssignmentsCollector_ptr self);
TeskInstantiator_ptr TeskAssignmentsCollector_get_instantiator(
    const TeskAssignmentsCollector_ptr self);
void TeskAssignmentsCollector_set_instantiator(TeskAssignmentsCollector_ptr self,
                                               TeskInstantiator_ptr instantiator);

// The assignments of the component (given: the values fixed from outside,
// a CONS list of EQDEF, or null) and of its subcomponents at any depth, so
// that each one leaves no parameter to choose. True when
// no assignment exists (*out is then null); otherwise *out is a new set
// (the caller's), empty when nothing is left to choose. An evaluation that
// fails ends the command. Both collections leave out the assignments with
// which a type at any depth below cannot be instantiated.
bool TeskAssignmentsCollector_collect(TeskAssignmentsCollector_ptr self,
                                      TeskComponent_ptr component, node_ptr given, Set_t* out);
// The same over the component and its subcomponents' own assumptions only.
bool TeskAssignmentsCollector_collect_for_check_refinement(TeskAssignmentsCollector_ptr self,
                                                           TeskComponent_ptr component,
                                                           node_ptr given, Set_t* out);
// True when the assignment bound left some assignments out of the last
// collection (of the component or of a subcomponent).
bool TeskAssignmentsCollector_was_cut(const TeskAssignmentsCollector_ptr self);
// Warns, for each subcomponent of the component of the last collection, at
// any depth, of the assignments of the component's own parameters that its
// parameter assumptions allow but that the collection left out, as the
// values they give that subcomponent break its type's assumptions (or those
// of the types below it); the message ends with what the caller does with
// them. True when there were any.
bool TeskAssignmentsCollector_warn_left_out(const TeskAssignmentsCollector_ptr self,
                                            TeskComponent_ptr component, const char* consequence);
// Those left-out assignments as one formula over the component's own
// parameters (a disjunction of conjunctions of parameter = value); null when
// there were none. Those that name values below the candidates of a check
// (below a subcomponent without parameters of its own, whose parameters the
// component's model does not hold) are not in it.
node_ptr TeskAssignmentsCollector_left_out_region(const TeskAssignmentsCollector_ptr self,
                                                  TeskComponent_ptr component);
// Those below the candidates alone, in the same form; null when there were
// none.
node_ptr TeskAssignmentsCollector_left_out_below_region(const TeskAssignmentsCollector_ptr self,
                                                        TeskComponent_ptr component);

#endif
