# A zemo leaf reads abs of a word, in hybrid time (the verdicts are
# explained in word_abs.kyv).
set counter_examples 0
tesk_check_implementation -i word_abs.kyv -I word_abs.zemo -c Leaf -C exact
tesk_check_implementation -I word_abs.zemo -c Leaf -C positive
quit
