# Cut sets found by bounded model checking are those found within the
# bound, and the analyses that found no counterexample say so. BDDs give
# the exact tree, {b}; a bound past the counter's lasso (16 steps) finds it
# too, a shorter one only {c, b}.
tesk_compute_fault_tree -a bdd -i bounded_counter.kyv
reset
tesk_compute_fault_tree -a bmc -k 5 -i bounded_counter.kyv
reset
tesk_compute_fault_tree -a bmc -k 20 -i bounded_counter.kyv
quit
