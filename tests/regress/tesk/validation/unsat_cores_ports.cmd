tesk_check_validation_prop -i ports.kyv -u
quit
