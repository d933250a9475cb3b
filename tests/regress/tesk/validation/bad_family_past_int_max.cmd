set on_failure_script_quits 1
tesk_check_validation_prop -i family.kyv -T consistency -r "c[i].GUARANTEE for 2147483647 < i <= 2147483647" -s
echo not reached
quit
