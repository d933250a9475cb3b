tesk_check_refinement -i accumulator_sub.kyv -a bmc
quit
