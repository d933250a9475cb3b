# Hybrid time: the BDD engine lets time pass through an open interval, as
# the other engines do, so a discrete step never follows the first step of
# an elapse. While it let discrete steps and elapses alternate one by one,
# it refuted "holds", which the default engine proves and bmc cannot
# refute. The verdicts are explained in the fixture.
set counter_examples 0
tesk_check_refinement -i elapse_interval.kyv
reset
set counter_examples 0
tesk_check_refinement -i elapse_interval.kyv -a bdd
reset
set counter_examples 0
tesk_check_refinement -i elapse_interval.kyv -a bmc
quit
