set on_failure_script_quits 1
tesk_check_validation_prop -i family.kyv -T consistency -r "c[i].GUARANTEE for 0 <= i < 2" -s
tesk_check_validation_prop -T consistency -r "c[i].GUARANTEE for 0 <= i <= 2" -s
tesk_check_validation_prop -T consistency -r "c[i].GUARANTEE for 1 < i <= 2, c[0].GUARANTEE" -s
tesk_check_validation_prop -T entailment -r "c[i].GUARANTEE for 0 <= i < 2" -p "always (q -> p)" -s
tesk_check_validation_prop -T entailment -r "c[i].GUARANTEE for 1 <= i < 2" -p "always p" -s
tesk_check_validation_prop -T consistency -r "c[i].GUARANTEE for 0 <= i <= 3" -s
echo not reached
quit
