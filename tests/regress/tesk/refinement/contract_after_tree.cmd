# The tree check's bound is too short for the counterexample; checking the
# contract again with BDDs must report the counterexample it finds and
# record it for later reprints, and each later contract check its own trace.
tesk_check_refinement -i chain_weak.kyv -a bmc -k 1
echo "== the contract with BDDs"
tesk_check_refinement -C c -a bdd
echo "== the stored result"
tesk_check_refinement
echo "== the contract again: its own trace"
tesk_check_refinement -C c -a bdd
tesk_show_property -r
quit
