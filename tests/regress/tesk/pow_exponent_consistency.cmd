# The consistency of contracts over powers with the largest constant
# exponents is answered in a moment (expanded one product per unit of the
# exponent, it took the linearisation minutes), and so is the refutation of
# a^6 > a^5 on 0 < a < 1, which needs lemmas between the two powers.
set on_failure_script_quits 1
tesk_check_consistency -i pow_exponent_limit.kyv
reset
tesk_check_consistency -i pow_exponent_order.kyv
quit
