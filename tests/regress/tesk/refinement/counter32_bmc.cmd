tesk_check_refinement -i counter32.kyv -a bmc
quit
