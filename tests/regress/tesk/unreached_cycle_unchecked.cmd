# The commands come from the standard input (the .in file beside this one),
# so that each refusal leaves the next command to run. A model read without
# its instantiation check keeps the lines of its subcomponent declarations:
# a later check names the cycle where it is declared, as a fresh tesk does.
tesk_check_syntax -i unreached_cycle.kyv -Q
tesk_check_refinement
reset
tesk_check_syntax -i unreached_cycle.kyv -Q
tesk_compute_fault_tree -k 1
reset
tesk_check_refinement -i unreached_cycle.kyv
quit
