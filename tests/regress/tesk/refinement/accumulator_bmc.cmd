tesk_check_refinement -i accumulator.kyv -a bmc
quit
