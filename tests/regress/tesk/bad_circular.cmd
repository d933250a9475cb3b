set on_failure_script_quits 1
tesk_check_syntax -i circular.kyv
echo not reached
quit
