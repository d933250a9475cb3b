# Integer ports in hybrid time: k-zeno (the default) proves the shifted
# answer non-negative where bmc only bounds it, and refutes the weak twin
# with an answer of -1.
tesk_check_refinement -i int_ok.kyv -a bmc
reset
tesk_check_refinement -i int_ok.kyv
reset
tesk_check_refinement -i int_weak.kyv
quit
