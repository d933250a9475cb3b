set on_failure_script_quits 1
tesk_print_implementation_template -i relay.kyv -c Relay
# The template implements the interface: it passes the compatibility
# check, and as it leaves o free the contract does not hold.
tesk_check_implementation -I Relay.smv
tesk_print_implementation_template -c Relay
echo not reached
