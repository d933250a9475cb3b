# The parametric refinement result is made over discrete time: over hybrid
# time it is not reprinted. Once a syntax check, which is not refused, has
# built the specification anew over hybrid time, the parametric check runs
# over hybrid time as a fresh run does. The commands come from the standard
# input, so that each failure leaves the next command to run.
