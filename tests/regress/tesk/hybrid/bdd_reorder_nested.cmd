# Nested past and future operators over two range ports: in the order its
# encoding first builds, the BDD engine of hybrid time took 19 s on the
# implementation check in a release build (and over 400 s on the hierarchy
# this was cut from); with reordering on it answers at once. The
# verdicts are known without it: every assumption is TRUE, so each
# environment check holds; bounded model checking's counterexample shows
# that the implementation check fails (the subcomponents' guarantees hold
# on it and the system's does not).
set counter_examples 0
tesk_check_refinement -i bdd_reorder_nested.kyv -a bdd
reset
set counter_examples 0
tesk_check_refinement -i bdd_reorder_nested.kyv -a bmc -k 12
quit
