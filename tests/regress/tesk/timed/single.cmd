# One relay: within 2 time units refines within 3 by default (k-zeno) and
# bmc finds nothing against it; within 3 does not refine within 2, and the
# counterexample's time elapses from x to the answer exceed 2.
tesk_check_refinement -i single.kyv
reset
tesk_check_refinement -i single.kyv -a bmc
reset
tesk_check_refinement -i single_weak.kyv
quit
