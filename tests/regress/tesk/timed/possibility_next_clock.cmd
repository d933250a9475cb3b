# The nexts of a validation property are checked as a contract's are.
tesk_check_validation_prop -i possibility_next_clock.kyv
quit
