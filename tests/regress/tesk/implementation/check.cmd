# good.smv copies its input to the output one step later, as the contract
# asks; bad.smv negates it.
tesk_check_implementation -i relay.kyv -I good.smv -c Relay
tesk_check_implementation -I bad.smv -c Relay -C k
tesk_check_implementation -I good.smv -c Relay -a bdd
quit
