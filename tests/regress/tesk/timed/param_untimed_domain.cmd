# The parametric refinement check reads the time interpretation of the
# model from its partial compilation. There a timed next and an interval
# went unseen: in discrete time the check ran into the timed next and
# stopped on it (an unreachable-code exit), in hybrid time it failed with
# an operator the rewriter did not know, and an interval was checked in
# hybrid time, which the plain check refuses. Both commands now refuse the
# model the same way, and run where the operators have a meaning (timed
# next in the timed domain, intervals in discrete time). The commands come
# from the standard input, so that each refusal leaves the next to run.
