# Timed time with a clock: the core c1 (against the constraint) comes from
# the engine, in the component's context and on the architecture.
tesk_check_validation_prop -i clock_cores.kyv -u
reset
tesk_check_validation_prop -i clock_cores.kyv -u -w
quit
