// Event-clock rewriting: every comparison of time_until(p) or
// time_since(p) becomes a comparison of a continuous clock variable of p,
// declared in the object, and a monitor property per operand makes the
// clock behave as the operator. Event-typed state variables become Boolean
// input variables.
#ifndef SENVIL_CORE_HRELTL_HRELTL_EVENT_CLOCK_H
#define SENVIL_CORE_HRELTL_HRELTL_EVENT_CLOCK_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"
#include "senvil/core/hreltl/Hreltl.h"

// Rewrites self in place (its properties and variables) and returns it;
// with add_monitors false the clocks are declared but not constrained.
Hreltl_ptr hreltl_rewrite_event_clock_operators(Hreltl_ptr self, bool add_monitors);
// One expression; operands whose clock this call declares are appended to
// until_ops and since_ops.
node_ptr hreltl_rewrite_event_clock_operators_rec(Hreltl_ptr self, node_ptr expr,
                                                  Olist_ptr until_ops, Olist_ptr since_ops);

#endif
