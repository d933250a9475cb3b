tesk_check_refinement -i counter32.kyv -a ic3
quit
