tesk_check_refinement -i accumulator.kyv -a ic3
quit
