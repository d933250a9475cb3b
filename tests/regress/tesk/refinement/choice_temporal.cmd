# Choices that read temporal formulas, inside a sum and between formulas,
# in each engine of discrete time: the verdicts of the comments in the
# model.
set counter_examples 0
tesk_check_refinement -i choice_temporal.kyv -a bdd
reset
set counter_examples 0
set bmc_length 10
tesk_check_refinement -i choice_temporal.kyv -a bmc
reset
set counter_examples 0
tesk_check_refinement -i choice_temporal.kyv -a ic3
quit
