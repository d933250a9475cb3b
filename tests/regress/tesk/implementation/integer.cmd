# Integer leaves: auto and ic3 decide what bmc only bounds, and both
# refute the subtractor with a counterexample.
tesk_check_implementation -i counter.kyv -I adder_int.smv -c Adder
tesk_check_implementation -I adder_int.smv -c Adder -C sum -a bmc
tesk_check_implementation -I subtractor_int.smv -c Adder -C sum -a ic3
tesk_check_implementation -I subtractor_int.smv -c Adder -C sum -a bmc
quit
