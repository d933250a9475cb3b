set on_failure_script_quits 1
tesk_check_param_refinement -i point_bound.kyv
reset
tesk_check_refinement -i point_bound.kyv
quit
