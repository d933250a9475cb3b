set on_failure_script_quits 1
tesk_check_validation_prop -i val.kyv -T possibility -r c1.GUARANTEE
echo not reached
quit
