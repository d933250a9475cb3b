# The cores of async_quiet_cores.cmd over the architecture, where the
# check asks the asynchronous component's questions with its stuttering
# conditions too: p.k with the formula is the reason, q.k is no part of it.
set bmc_length 30
set counter_examples 0
tesk_check_validation_prop -i async_quiet.kyv -w -u
quit
