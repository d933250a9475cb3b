tesk_check_validation_prop -i event_possible.kyv
reset
tesk_check_validation_prop -i event_since_possible.kyv
quit
