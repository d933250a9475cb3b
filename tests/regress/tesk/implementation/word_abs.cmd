# An SMV leaf reads abs of a word (the verdicts are explained in the
# fixture).
set counter_examples 0
tesk_check_implementation -i word_abs.kyv -I word_abs.smv -c Leaf -C exact
tesk_check_implementation -I word_abs.smv -c Leaf -C positive
tesk_check_implementation -I word_abs.smv -c Leaf -C exact -a bdd
tesk_check_implementation -I word_abs.smv -c Leaf -C positive -a bdd
quit
