# Subcontract guarantees of an asynchronous composition speak about the
# subcomponent's own steps, in the component and over the architecture.
set counter_examples 0
tesk_check_validation_prop -i async_events.kyv
reset
set counter_examples 0
tesk_check_validation_prop -i async_events.kyv -w
reset
set counter_examples 0
tesk_check_validation_prop -i async_events_deep.kyv
quit
