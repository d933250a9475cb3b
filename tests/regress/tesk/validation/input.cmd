set on_failure_script_quits 1
tesk_check_validation_prop -i val.kyv -T possibility -r c1.GUARANTEE -p "in the future q" -s
tesk_check_validation_prop -T entailment -r c1.GUARANTEE -p "always p" -a bmc -s
echo reached after an unknown verdict
tesk_check_validation_prop -c ALL -r ALL -T consistency -s
quit
