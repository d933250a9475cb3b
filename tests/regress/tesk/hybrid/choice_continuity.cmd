# Every engine of hybrid time: "direct", "hidden" and "nested" hold.
set counter_examples 0
tesk_check_refinement -i choice_continuity.kyv
reset
tesk_check_refinement -i choice_continuity.kyv -a ic3
reset
tesk_check_refinement -i choice_continuity.kyv -a bmc
quit
