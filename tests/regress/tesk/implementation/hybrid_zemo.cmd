# In hybrid time (the default) templates and system implementations are
# written in zemo; tests/data/zemoread reads both texts back.
set on_failure_script_quits 1
tesk_print_implementation_template -i relay.kyv -c Relay
!cat Relay.zemo
tesk_print_system_implementation -o sys.zemo
!cat sys.zemo
tesk_print_implementation_template -c Relay
echo not reached
