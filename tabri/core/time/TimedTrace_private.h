// What the timed trace plugins share about a time elapse: the open
// interval among its two steps and the non-continuous variables there.
#ifndef TABRI_CORE_TIME_TIMED_TRACE_PRIVATE_H
#define TABRI_CORE_TIME_TIMED_TRACE_PRIVATE_H

#include <utility>
#include <vector>

#include "tabri/core/time/TimedTrace.h"

// Of the steps p and n that a transition leaves and enters, the open
// interval: p when its iota is FALSE, else n when its iota is; null when
// neither is or p has no iota.
TraceIter timed_trace_interval_step(Trace_ptr trace, TraceIter p, TraceIter n);

// Whether transition d (from step d - 1 to step d) belongs to the loop of
// a lasso: step d is the loop start or a later step. The elapse into the
// loop start is printed after the loop's mark, as the loop's own: the
// loop's last step returns there, so that start is reached at a later time
// on every pass and no elapse from it on has a single start time.
bool timed_trace_elapse_in_loop(Trace_ptr trace, int d);

// The non-continuous state variables assigned at the step, with their
// values, in the step's order.
std::vector<std::pair<node_ptr, node_ptr>> timed_trace_noncontinuous_values(Trace_ptr trace,
                                                                            TraceIter step);

#endif
