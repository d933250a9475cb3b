# A leaf whose output compares a clock with a constant: o rises at time 2
# and stays. F [0, 2] o and G [0, 1] !o hold; F [0, 1] o and G [0, 2] !o do
# not. A time elapse must not carry the clock across 2 inside an open
# interval, where o would seem to rise later than it does (by2 was refuted
# so).
set on_failure_script_quits 1
tesk_check_implementation -i clock_output.kyv -I clock_output.smv -c system
tesk_check_implementation -I clock_output.smv -c system -a bmc
quit
