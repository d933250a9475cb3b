tesk_check_param_refinement -i param_ports.kyv
quit
