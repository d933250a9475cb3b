# A Boolean variable read inside a theory predicate, as the condition of an
# integer-valued choice: the BDD engine ties the predicate's truth to the
# variable's value, so it proves "pinned" and "follows" and refutes "loose"
# (verdicts by construction, see the model), as k-zeno does.
set counter_examples 0
tesk_check_refinement -i bdd_ite_condition.kyv -a bdd
reset
tesk_check_refinement -i bdd_ite_condition.kyv -a ic3
quit
