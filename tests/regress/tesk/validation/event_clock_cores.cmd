tesk_check_validation_prop -i event_clock_cores.kyv -u
quit
