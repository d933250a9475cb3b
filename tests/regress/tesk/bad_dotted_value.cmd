set on_failure_script_quits 1
tesk_check_refinement -i dotted_value.kyv
echo not reached
quit
