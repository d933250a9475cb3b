# The X of a define's choice, read in a comparison, holds in discrete steps
# only, as the X of the property does: the verdicts of the comments in the
# model, in the default engine and bounded model checking.
set counter_examples 0
tesk_check_refinement -i choice_temporal_define.kyv
reset
set counter_examples 0
set bmc_length 10
tesk_check_refinement -i choice_temporal_define.kyv -a bmc
quit
