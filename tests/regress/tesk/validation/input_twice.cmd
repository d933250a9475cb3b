set on_failure_script_quits 1
tesk_check_validation_prop -i val.kyv -T consistency -r c1.GUARANTEE -s
tesk_check_validation_prop -T consistency -r "c1.GUARANTEE, c2.GUARANTEE" -s
tesk_check_validation_prop -T possibility -r c1.GUARANTEE -p "in the future q"
tesk_check_validation_prop -T possibility -r c1.GUARANTEE -p "in the future !q"
tesk_show_property -q
quit
