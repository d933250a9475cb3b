tesk_check_validation_prop -i event_possible.kyv
quit
