# Hybrid time (the default) gives the verdicts of discrete time on a
# Boolean specification, with k-zeno and with bmc.
tesk_check_validation_prop -i val.kyv
tesk_check_validation_prop -c ALL -r ALL -T consistency -s -a bmc
tesk_check_validation_prop -T possibility -r c1.GUARANTEE -p "in the future q" -s -a bmc
quit
