# In timed time a time elapse follows some state, where X is false: held
# and summed are NOT OK as in hybrid time. The counterexample of held is
# printed with the value of ahead, a choice by X y, left out of each state
# (a temporal formula has no value in one step): its evaluation stopped the
# check with an internal error.
set counter_examples 0
tesk_check_refinement -i choice_temporal_next_define.kyv
reset
set counter_examples 0
set bmc_length 10
tesk_check_refinement -i choice_temporal_next_define.kyv -a bmc
reset
set counter_examples 1
set traces_show_defines 1
tesk_check_refinement -i choice_temporal_next_define.kyv -C held
quit
