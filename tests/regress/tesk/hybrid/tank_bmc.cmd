tesk_check_refinement -i tank.kyv -a bmc
quit
