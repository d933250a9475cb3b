# Events in hybrid time: the BDD engine must give the verdicts of IC3.
set counter_examples 0
tesk_check_refinement -i bdd_events.kyv -a bdd
reset
set counter_examples 0
tesk_check_refinement -i bdd_events.kyv -a ic3
quit
