# The relay's contract speaks about the elements of its array port inp:
# the tightened formulas name them as the relay does (inp[0], not the
# parent's a.inp[0]), so that they can be written back into the relay;
# the check of the tightened file (the top-down guarantee and the first
# bottom-up assumption written back) shows they read and still refine c.
tesk_check_refinement -i arrays.kyv
tesk_tighten_contract_refinement -C c
tesk_tighten_contract_refinement -C c -g s
reset
tesk_check_refinement -i arrays_tightened.kyv
quit
