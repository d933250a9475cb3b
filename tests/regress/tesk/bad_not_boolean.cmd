set on_failure_script_quits 1
tesk_check_syntax -i not_boolean.kyv
echo not reached
quit
