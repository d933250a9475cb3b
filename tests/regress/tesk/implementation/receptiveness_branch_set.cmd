# Sets of values in some branches of an assignment only, under an
# invariant: the elimination must read the assignment as a choice in each
# branch. choice_kept_int.smv can always pick the value its invariant keeps
# (receptive), choice_refused_int.smv cannot answer a positive input,
# branch_set_int.smv picks its own total from an integer set, and
# branch_set_word.smv chooses under comparisons of words, which the
# elimination keeps as parameters; branch_eq_word.smv chooses under two
# equalities of one word that cannot both hold.
tesk_check_receptiveness -i choice.kyv -I choice_kept_int.smv -c Cell -C held
tesk_check_receptiveness -I choice_refused_int.smv -c Cell -C held
reset
tesk_check_receptiveness -i counter.kyv -I branch_set_int.smv -c Adder -C any
reset
tesk_check_receptiveness -i word_leaf.kyv -I branch_set_word.smv -c Leaf
reset
tesk_check_receptiveness -i word_leaf.kyv -I branch_eq_word.smv -c Leaf
quit
