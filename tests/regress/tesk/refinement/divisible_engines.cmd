# Divisibility over integers, (e mod k) = 0, reaches the SMT engines as a
# congruence: "even" holds and "four" fails (x = 2 gives y = 6), with IC3
# and with bounded model checking.
set on_failure_script_quits 1
tesk_check_refinement -i divisible.kyv -a ic3
reset
tesk_check_refinement -i divisible.kyv -a bmc -k 3
quit
