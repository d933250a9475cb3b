# abs, min and max take words wherever an expression stands: the zero abs
# compares with has its operand's type. The verdicts are explained in the
# fixture.
set counter_examples 0
set tesk_discrete_time 1
tesk_check_refinement -i word_abs.kyv -a bdd
tesk_check_validation_prop -a bdd
reset
set counter_examples 0
tesk_check_refinement -i word_abs.kyv -a ic3
tesk_check_validation_prop -a ic3
quit
