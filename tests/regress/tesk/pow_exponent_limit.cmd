# The largest constant exponent of a power is answered, and fast.
set on_failure_script_quits 1
tesk_check_refinement -i pow_exponent_limit.kyv
quit
