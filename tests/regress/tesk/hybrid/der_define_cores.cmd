# The region of discrete time cannot read der or time_until, reached through
# defines as written ones are: the engine of the check finds each core alone.
set counter_examples 0
tesk_check_validation_prop -i der_define_cores.kyv -u
reset
set counter_examples 0
tesk_check_validation_prop -i der_define_cores.kyv -u -a ic3
quit
