set on_failure_script_quits 1
# system > a (A) > b (B, q in 1..2, c.n := q) > c (C, n >= 2): q = 1 gives
# c a value C refuses, so a.b.q = 1 is named and left out, and the one
# configuration is a.b.q = 2, which reads back.
tesk_instantiate_automatically_arch -i param_collect_refused.kyv
!cat instantiated_0.csv; echo
reset
tesk_check_syntax -i instantiated_0.kyv
reset
# A's own p in 1..2 goes to b as m, and c.n := q + m with C asking n >= 3:
# of the 2 * 2 values of (a.p, a.b.q) only (1, 1) gives n = 2, named with
# both values; the other 3 are the configurations.
tesk_instantiate_automatically_arch -i param_collect_refused_mixed.kyv
!cat instantiated_0.csv; echo; cat instantiated_1.csv; echo; cat instantiated_2.csv; echo
quit
