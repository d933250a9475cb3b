# A power whose exponent is a constant too large for the solvers is refused
# where it is written when the specification is type-checked; every one is
# reported when the check keeps going.
set on_failure_script_quits 1
set tesk_type_checking_keep_going 1
tesk_check_syntax -i pow_exponent_large.kyv
echo not reached
quit
