# time_until in a timed contract: a relay that answers all the time meets
# it, one that never answers does not, by the default engine and by bmc.
tesk_check_implementation -i event_clock_timed.kyv -I answers_timed.smv -c Relay
tesk_check_implementation -I answers_timed.smv -c Relay -a bmc
tesk_check_implementation -I silent_timed.smv -c Relay
tesk_check_implementation -I silent_timed.smv -c Relay -a bmc
quit
