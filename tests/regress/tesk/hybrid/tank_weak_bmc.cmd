tesk_check_refinement -i tank_weak.kyv -a bmc
quit
