# Every pair refines both ways with either engine; only k1 and k2 fail.
set counter_examples 0
tesk_check_refinement -i choice_condition_temporal.kyv
reset
set counter_examples 0
tesk_check_refinement -i choice_condition_temporal.kyv -a ic3
quit
