# The parametric refinement result is made over discrete time. Over hybrid
# time it is not reprinted, also after a syntax check, which is not refused,
# has built the specification anew over hybrid time. The commands come from
# the standard input, so that each failure leaves the next command to run.
