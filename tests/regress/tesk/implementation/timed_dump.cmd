# In timed time templates and system implementations are written as timed
# SMV models: the time domain comes first, so the reader takes them back as
# timed.
set on_failure_script_quits 1
tesk_print_implementation_template -i relay_timed.kyv -c Relay
!cat Relay.smv
tesk_print_system_implementation -o sys.smv
!cat sys.smv
quit
