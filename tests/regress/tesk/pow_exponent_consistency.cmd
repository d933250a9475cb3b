# The consistency of contracts over a power with the largest constant
# exponent is answered in a moment: expanded one product per unit of the
# exponent, it took the linearisation minutes.
set on_failure_script_quits 1
tesk_check_consistency -i pow_exponent_limit.kyv
quit
