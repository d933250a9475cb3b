# The commands come from the standard input (the .in file beside this one).
# A cycle among components the system does not use is refused as one in the
# tree is (the symbols of every component are declared), and the next
# command still runs.
tesk_check_syntax -i unreached_cycle.kyv
reset
tesk_check_syntax -i unreached_cycle2.kyv
reset
tesk_check_syntax -i unreached_pair.kyv
quit
