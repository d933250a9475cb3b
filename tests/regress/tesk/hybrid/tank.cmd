tesk_check_refinement -i tank.kyv
quit
