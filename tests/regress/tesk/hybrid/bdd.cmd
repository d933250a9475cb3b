# The BDD engine in hybrid time gives the verdicts of discrete time on
# Boolean specifications: the relay's guarantee implies the refined
# contract, the weak relay's does not (its counterexample keeps req and
# drops ack once). Integer ports are checked on their predicates: the
# shifted answer stays non-negative, the weak twin's may be -1: its
# counterexample carries the values (x = 0, a.o = -1 at the first step:
# x >= 0 and o >= i - 1 hold there, y >= 0 does not).
tesk_check_refinement -i chain_ok.kyv -a bdd
reset
tesk_check_refinement -i chain_weak.kyv -a bdd
reset
tesk_check_refinement -i int_ok.kyv -a bdd
reset
tesk_check_refinement -i int_weak.kyv -a bdd
reset
set tesk_discrete_time 1
tesk_check_refinement -i chain_ok.kyv -a bdd
reset
tesk_check_refinement -i chain_weak.kyv -a bdd
quit
