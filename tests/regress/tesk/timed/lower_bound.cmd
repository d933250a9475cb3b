# Operators over [l, +oo) in the timed domain: F and G from l time units
# on, U whose target comes l or more on, O and S l or more back. Each
# verdict holds by construction (y false over [0, 3] and true later entails
# y from 3 on, not from 4 on; y always true entails y held 2 back once 2
# time units have passed, but not y since x when x may never hold). The
# range [0, +oo) is no bound at all: an entailed formula with it stopped
# the program before. The commands come from the standard input, so that
# every answer is printed.
