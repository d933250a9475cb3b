# The IC3 engine's abstraction refiner reads the values of a run that it
# found: an integer input beside a real parameter under min must keep an
# integral value there, or the check stops undecided.
tesk_check_validation_prop -i min_param_integer.kyv -a ic3
quit
