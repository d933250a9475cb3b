# A specification and its refinement result are made over the time domain
# of the options when they are built. Checked over another domain after the
# options change, zeno_bmc's timed verdict (it holds vacuously) would be
# reprinted where discrete time refutes it, and a check of one contract
# would mix both; every command reusing them refuses instead. Back over the
# timed domain the stored result is reprinted; after reset the discrete
# check gives the verdict of a fresh discrete run. The commands come from
# the standard input, so that each failure leaves the next command to run.
