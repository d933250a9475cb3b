# Timed time, a constraint without runs: the engine finds every property
# set inconsistent, and no core is printed, as over discrete time.
tesk_check_validation_prop -i void_constraint_cores.kyv -u
quit
