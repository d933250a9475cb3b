tesk_check_syntax -i unreached.kyv
reset
set tesk_make_warnings_errors 1
set on_failure_script_quits 1
tesk_check_syntax -i unreached.kyv
echo not reached
quit
