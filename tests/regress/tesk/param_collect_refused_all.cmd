set on_failure_script_quits 1
# system > a (A) > b (B, q in 1..2, c.n := q) > c (C, n >= 3): C refuses
# both values of a.b.q, so nothing is instantiated, and neither system nor
# A has a value of its own that would name them: they are named as they
# are when only some are refused.
tesk_instantiate_automatically_arch -i param_collect_refused_all.kyv
quit
