tesk_check_validation_prop -i val.kyv -a kzeno
quit
