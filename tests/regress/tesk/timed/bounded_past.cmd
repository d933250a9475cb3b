tesk_check_refinement -i bounded_past.kyv -a ic3
quit
