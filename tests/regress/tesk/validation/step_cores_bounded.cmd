# Hybrid time, bounded engine answers: zeno is proved inconsistent, and the
# only core is {c3}. Asked of c6 alone the engine finds no witness within
# the bound, which is no proof: c6 stays out of the core only because c3 is
# a core without it, and it must never be reported as a core itself: the
# output says instead that a core may be missing.
set bmc_length 16
tesk_check_validation_prop -i step_cores_bounded.kyv -u
quit
