set on_failure_script_quits 1
tesk_check_validation_prop -i val.kyv -u -w
echo not reached
quit
