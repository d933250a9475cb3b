tesk_check_validation_prop -i val.kyv -u
quit
