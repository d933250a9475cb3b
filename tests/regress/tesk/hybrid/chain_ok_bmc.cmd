tesk_check_refinement -i chain_ok.kyv -a bmc
quit
