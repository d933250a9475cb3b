# Refinement in timed time over a connection through forty nested max and
# min sets up the timed model at once: the search for variables that may
# grow without bound meets each shared node once, where it followed every
# path (past 150 s). The refinement holds by construction.
set counter_examples 0
set bmc_length 2
tesk_check_refinement -i nested_max_diverging.kyv -a bmc -s
quit
