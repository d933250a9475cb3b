# The clock output of timed_clock_output in discrete time, where every time
# elapse lasts one unit: F [0, 2] o, F [0, 3] o, G [0, 1] !o, (!o) until o
# and F [0, 1] p hold; F [0, 1] o, G [0, 2] !o, i until o and always !p do
# not. Points and intervals alternating as in continuous time would leave
# no run on which time passes, and every contract would hold.
set on_failure_script_quits 1
tesk_check_implementation -i clock_output_discrete.kyv -I clock_output_discrete.smv -c system
tesk_check_implementation -I clock_output_discrete.smv -c system -a bmc
quit
