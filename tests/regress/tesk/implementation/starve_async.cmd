# An asynchronous composition without stuttering fairness may starve a
# leaf: the counter stutters for ever while the toggle moves. The system
# implementation built from the leaves' files fails "live" as its twin
# written by hand does, with the BDD and the IC3 engines; under fairness
# both hold, and the compositional check agrees.
set counter_examples 0
tesk_check_implementation -i starve_twin.kyv -I starve_twin.smv -c system -a bdd
tesk_check_implementation -I starve_twin.smv -c system -a ic3 -k 30
tesk_check_implementation -I starve_twin_fair.smv -c system -a bdd
tesk_check_implementation -I starve_twin_fair.smv -c system -a ic3 -k 30
reset
tesk_check_composite_impl -i starve_async.kyv -m starve_map.txt -M -s sys.smv -S implementation -R
tesk_check_composite_impl -m starve_map.txt -M -s sys.smv -S implementation -R -a ic3 -k 30
!grep -c JUSTICE sys.smv || true
reset
set tesk_async_fairness 1
tesk_check_composite_impl -i starve_async.kyv -m starve_map.txt -M -s sys.smv -S implementation -R
!grep -c JUSTICE sys.smv || true
tesk_check_composite_impl -m starve_map.txt -M -s sys.smv -S implementation -R -a ic3 -k 30
tesk_check_composite_impl -m starve_map.txt -S implementation
quit
