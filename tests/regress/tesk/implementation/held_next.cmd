# next() over a parameter under always, then, in the future and in a
# choice, with each engine: the verdicts are known by construction.
set counter_examples 0
tesk_check_implementation -i held_variants.kyv -I held.smv -c Held -a bdd
tesk_check_implementation -I held.smv -c Held -a ic3
tesk_check_implementation -I held.smv -c Held -a bmc
quit
