tesk_check_refinement -i zeno_bmc.kyv -a bmc
quit
