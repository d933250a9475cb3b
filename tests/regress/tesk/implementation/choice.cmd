# Integer leaves with non-deterministic assignments: the SMT engines read
# next(x) := {a, b} as a choice between a and b, and the leaf, total, is
# receptive.
tesk_check_implementation -i choice.kyv -I choice_int.smv -c Cell
tesk_check_implementation -I choice_int.smv -c Cell -a bmc -k 4
tesk_check_receptiveness -I choice_int.smv -c Cell
quit
