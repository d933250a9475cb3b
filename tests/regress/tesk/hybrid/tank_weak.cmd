tesk_check_refinement -i tank_weak.kyv
quit
