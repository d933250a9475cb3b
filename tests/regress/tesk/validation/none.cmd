tesk_check_validation_prop -i none.kyv
quit
