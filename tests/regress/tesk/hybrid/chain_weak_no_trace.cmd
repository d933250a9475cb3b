# Without counterexamples every hybrid engine refutes the weak chain and
# names no trace: none was kept.
set counter_examples 0
tesk_check_refinement -i chain_weak.kyv
reset
tesk_check_refinement -i chain_weak.kyv -a ic3
reset
tesk_check_refinement -i chain_weak.kyv -a bmc
reset
tesk_check_refinement -i chain_weak.kyv -a bdd
quit
