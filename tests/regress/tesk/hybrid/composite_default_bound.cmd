# The tank of tank.zemo rises from 0 to 10 at rate 1, so by construction it
# keeps below 10 (k holds) and breaks low (x <= 5) five time units in. Auto
# is k-zeno in hybrid time, whose IC3 runs with -k as its frame limit and
# its k-liveness bound: at the default 10 its search stops undecided, a
# bounded answer, and one frame more finds the violation. k-zeno's lasso is
# a step longer than BMC's, which finds it at the default bound.
set counter_examples 0
tesk_check_composite_impl -i tank_impl.kyv -m tank_map.txt -R
tesk_check_composite_impl -m tank_map.txt -R -k 11
tesk_check_composite_impl -m tank_map.txt -R -a bmc
quit
