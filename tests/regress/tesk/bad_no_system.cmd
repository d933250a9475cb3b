set on_failure_script_quits 1
tesk_check_syntax -i no_system.kyv
echo not reached
quit
