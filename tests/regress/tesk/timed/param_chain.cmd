# The parametric check of a chain in timed time: the failing region is
# m < n, by construction. Each configuration is asked on its own, in the
# order the assignments are collected, so the region reads the same
# whichever counterexamples the engine finds. Under an assignment bound
# the check answers for the assignments it kept (it stopped undecided
# when a counterexample carried values the bound had left out). A
# parameter read through a DEFINE keeps the configuration's value.
tesk_check_param_refinement -i param_chain.kyv
reset
tesk_check_param_refinement -i param_chain.kyv -b 3
reset
tesk_check_param_refinement -i param_chain_define.kyv
quit
