set on_failure_script_quits 1
# system > a (A, p in 1..2) > b (B) > c (C, n in 1..3): every configuration
# gives n a value, 2 * 3 = 6 of them, and every written one reads back with
# no parameter left to give (n left free was refused there).
tesk_instantiate_automatically_arch -i param_collect_deep.kyv
reset
tesk_check_syntax -i instantiated_0.kyv
reset
tesk_check_syntax -i instantiated_5.kyv
reset
# With -b 2 each type's values are enumerated once, and the bound's warning
# comes once, for C (cut to 2): A has no value past its two, so nothing of
# it is left out and it is not warned of: 2 * 2 = 4.
tesk_instantiate_automatically_arch -i param_collect_deep.kyv -b 2
quit
