# Hybrid time over integer ports: ports keep their values while time
# passes, integer ones and, beside an integer port, Boolean ones, and then
# reads across discrete steps only. The BDD engine agrees with the default
# engine (and bmc finds no counterexample where they prove); discrete time
# refutes the first refinement with x alternating between 0 and 1.
tesk_check_refinement -i elapse.kyv
reset
tesk_check_refinement -i elapse.kyv -a bdd
reset
tesk_check_refinement -i elapse.kyv -a bmc
reset
tesk_check_refinement -i elapse_mixed.kyv
reset
tesk_check_refinement -i elapse_mixed.kyv -a bdd
reset
tesk_check_refinement -i elapse_then.kyv
reset
tesk_check_refinement -i elapse_then.kyv -a bdd
reset
set tesk_discrete_time 1
tesk_check_refinement -i elapse.kyv -a bmc
quit
