// Asynchronous composition: the subcomponents of an asynchronous component
// do not all move in every step. Each component type has a stutter event
// ("stutter"); while a subcomponent's stutter event holds, it does nothing.
// These operations make formulas and proof obligations respect that.
#ifndef TESK_CORE_TESK_ASYNC_H
#define TESK_CORE_TESK_ASYNC_H

#include "tesk/core/TeskSpec.h"

// Declares the stutter event as an input port of every subcomponent type of
// an asynchronous component (once per type, and once per contract model:
// a second call does nothing) and checks that no contract of such a type
// mentions it.
void TeskAsync_tesk_declare_stutter_vars(TeskSpec_ptr spec);
// Whether the name, a port of the component's own, is the stutter port that
// an asynchronous composition declared on it: it bears the stutter
// variable's name and is none of the component's declarations (a port of a
// synchronous composition's user may bear that name).
bool TeskAsync_is_declared_stutter_port(const TeskComponent_ptr component, node_ptr name);
// The same for a symbol of the component's table, which also holds the
// ports of its subcomponents under their instance paths: the owner of such
// a port is the component type that the path reaches.
bool TeskAsync_is_declared_stutter_symbol(const TeskSpec_ptr spec,
                                          const TeskComponent_ptr component, node_ptr symbol);
// "The event of the component does not occur": its negation, or for an
// array of events the conjunction over its elements. The result is owned
// by the node manager.
node_ptr TeskAsync_no_event(const TeskComponent_ptr component, node_ptr event);
// G (stutter -> no event of the component occurs and its outputs keep their
// values).
node_ptr TeskAsync_compute_frame_condition(const TeskComponent_ptr component);
// The obligation with "some subcomponent moves" and each subcomponent's
// frame condition conjoined; FALSE stays FALSE.
node_ptr TeskAsync_apply_stuttering(TeskSpec_ptr spec, const TeskComponent_ptr component,
                                    node_ptr obligation);
// Under "tesk_async_fairness", for an asynchronous composite component: the
// formula and "every subcomponent moves infinitely often".
node_ptr TeskAsync_add_gf_not_stutter(const TeskComponent_ptr component, node_ptr formula);
// Under "tesk_async_fairness", outside hybrid time: the formula, over the
// system's names, and "every subcomponent moves infinitely often" for each
// instance of every asynchronous composite below the system. The
// architecture's hierarchy assumes it of its nested compositions through
// their JUSTICE constraints.
node_ptr TeskAsync_add_gf_not_stutter_nested(TeskSpec_ptr spec, node_ptr formula);
// The formula about non-stuttering steps of the component only: events and
// next-state references are moved to the next step where it does not
// stutter.
node_ptr TeskAsync_rewrite_with_stuttering(const TeskComponent_ptr component, node_ptr formula);
// The same for a formula over the component's subcomponents (dotted
// names): each symbol is governed by the stutter event of the deepest
// asynchronous level on its path.
node_ptr TeskAsync_rewrite_with_stuttering_whole_arch(TeskSpec_ptr spec,
                                                      const TeskComponent_ptr component,
                                                      node_ptr formula);

#endif
