set on_failure_script_quits 1
# system (no parameter) > a (B, q in 1..3, c.n := q) > c (C, n in 4..5):
# C refuses every value of a.q, so the check finds no candidate; the
# values are named first, as they are when only some are refused.
set counter_examples 0
tesk_check_param_refinement -i param_check_refused_all.kyv
quit
