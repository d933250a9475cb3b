tesk_check_refinement -i chain_weak.kyv -a bmc
quit
