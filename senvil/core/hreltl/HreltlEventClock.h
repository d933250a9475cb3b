// Event-clock rewriting: every comparison of time_until(p) or
// time_since(p) becomes a comparison of a continuous clock variable of p,
// declared in the object, and a monitor property per operand makes the
// clock behave as the operator. Event-typed state variables become Boolean
// input variables.
#ifndef SENVIL_CORE_HRELTL_HRELTL_EVENT_CLOCK_H
#define SENVIL_CORE_HRELTL_HRELTL_EVENT_CLOCK_H

#include <vector>

#include "korvu/core/compile/symb_table/SymbTable.h"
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
// Whether expr holds a time_until or time_since operator anywhere below it,
// next operators and dotted names included; only atoms and leaves stop the
// search (hreltl_utils_contains_event_clock stops at names and next too).
bool hreltl_has_event_clock(node_ptr expr);
// expr flattened in context (both borrowed; the result belongs to the node
// manager). The rewriting sees an expression only, not the bodies of the
// defines it names: a define that holds an event clock is replaced by its
// body, so that every clock is rewritten; other defines stay, as the
// printed formulas show them.
node_ptr hreltl_flatten_with_event_clocks(SymbTable_ptr st, node_ptr expr, node_ptr context);
// The same expansion of a flat expr (borrowed), whose names st declares.
node_ptr hreltl_expand_event_clock_defines(SymbTable_ptr st, node_ptr expr);
// Which of the flat exprs (borrowed, over st's names) hold an event clock
// once expanded as above: one walk for all, so that each shared node
// (the body of a define others name) is searched once, not once per expr.
std::vector<bool> hreltl_event_clocks_of(SymbTable_ptr st, const std::vector<node_ptr>& exprs);

#endif
