# Sets of values in some branches of an assignment only, under an
# invariant: the elimination must read the assignment as a choice in each
# branch. choice_kept_int.smv can always pick the value its invariant keeps
# (receptive), choice_refused_int.smv cannot answer a positive input, and
# branch_set_int.smv picks its own total from an integer set.
tesk_check_receptiveness -i choice.kyv -I choice_kept_int.smv -c Cell -C held
tesk_check_receptiveness -I choice_refused_int.smv -c Cell -C held
reset
tesk_check_receptiveness -i counter.kyv -I branch_set_int.smv -c Adder -C any
quit
