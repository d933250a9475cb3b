tesk_check_syntax -i unreached_pair.kyv
tesk_check_refinement
reset
tesk_check_syntax -i unreached_nested.kyv
reset
set on_failure_script_quits 1
tesk_check_syntax -i unreached_bad.kyv
echo not reached
quit
