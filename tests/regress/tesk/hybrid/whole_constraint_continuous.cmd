# A constraint "always (x = 0)" of an enclosing component leaves no room
# for a growing x in that instance (up is NOT OK in t1, h and m.t2, as the same
# question asked in the system itself is) and leaves a still x and the
# unconstrained instance f alone (OK).
set bmc_length 30
set counter_examples 0
tesk_check_validation_prop -i whole_constraint_continuous.kyv -w -s
quit
