# X is the next discrete transition, in discrete time as in continuous and
# hybrid time: every discrete transition flips the output (flip), but time
# passes on every run, and across a time elapse no X holds (alt and step
# fail). X~ speaks of open intervals, which whole-number time has none of,
# so weak holds. The output does rise (low fails).
set on_failure_script_quits 1
tesk_check_implementation -i timed_discrete_next.kyv -I flip_discrete.smv -c system
tesk_check_implementation -I flip_discrete.smv -c system -a bmc
quit
