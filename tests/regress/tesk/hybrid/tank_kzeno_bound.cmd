# k-zeno (the default in hybrid time) runs with -k as its frame limit and
# its k-liveness bound: at -k 3 its search stops undecided, a bounded
# answer, and at the default bound it finds the overflow.
set counter_examples 0
tesk_check_refinement -i tank_kzeno_bound.kyv -k 3
reset
tesk_check_refinement -i tank_kzeno_bound.kyv
quit
