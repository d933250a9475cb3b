# The cores of an asynchronous component's questions are taken with its
# stuttering conditions, as the check asks them: over stutter events left
# free both pulses could stutter for ever and no core would be found. They
# match the cores over the architecture, whose model holds the stuttering.
# Without fairness "stuck" needs both guarantees (either pulse may be the
# one that stops); with it each guarantee alone contradicts it.
set counter_examples 0
tesk_check_validation_prop -i async_events.kyv -P stuck -u
reset
tesk_check_validation_prop -i async_events.kyv -P stuck -u -w
reset
set tesk_async_fairness 1
tesk_check_validation_prop -i async_events.kyv -P stuck -u
tesk_check_validation_prop -P starve -u
reset
tesk_check_validation_prop -i async_events.kyv -P stuck -u -w
quit
