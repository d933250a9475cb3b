# A timed counterexample stays timed when the option is unset: the checks
# on traces, which would read its bounded operators as step counts, refuse
# it then as while the option is on. A trace of a discrete check afterwards
# is checked. The commands come from the standard input, so that each
# failure leaves the next command to run.
