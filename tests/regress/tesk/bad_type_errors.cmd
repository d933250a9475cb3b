set on_failure_script_quits 1
tesk_check_refinement -i type_errors.kyv
echo not reached
quit
