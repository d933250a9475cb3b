tesk_check_implementation -i relay.kyv -I good.smv -c Relay -a bmc -k 5
tesk_check_implementation -I bad.smv -c Relay -a bmc -k 5
quit
