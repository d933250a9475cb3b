set on_failure_script_quits 1
tesk_check_syntax -i requires_discrete.kyv
echo not reached
quit
