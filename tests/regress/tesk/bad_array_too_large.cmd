set on_failure_script_quits 1
tesk_check_syntax -i array_too_large.kyv
echo not reached
quit
