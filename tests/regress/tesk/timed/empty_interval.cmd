# In the timed domain an upper bound below zero counts as zero: over
# [0, -1] each operator is its [0, 0] form. The subcomponent guarantees y
# at the first point only, which gives F, O, H, U and S over [0, 0] but not
# G, which also needs y at the later points of time 0. Any other interval
# that neither starts at 0 nor is unbounded above, reversed or with a
# negative lower bound, has no untimed form and is refused with the
# operator named. The commands come from the standard input, so that each
# failure leaves the next command to run.
