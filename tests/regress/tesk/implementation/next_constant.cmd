# next() in a contract over what never changes in the implementation (an
# output defined as a constant, a parameter): every engine checks it, with
# the verdict known by construction.
tesk_check_implementation -i relay.kyv -I steady_true.smv -c Relay -a bdd
tesk_check_implementation -I steady_true.smv -c Relay -a ic3
tesk_check_implementation -I steady_true.smv -c Relay -a bmc
tesk_check_implementation -I steady_false.smv -c Relay -a bdd
tesk_check_implementation -I steady_false.smv -c Relay -a ic3
tesk_check_implementation -I steady_false.smv -c Relay -a bmc
reset
tesk_check_implementation -i held.kyv -I held.smv -c Held -a bdd
tesk_check_implementation -I held.smv -c Held -a ic3
quit
