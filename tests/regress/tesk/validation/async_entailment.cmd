tesk_check_validation_prop -i async.kyv -s
quit
