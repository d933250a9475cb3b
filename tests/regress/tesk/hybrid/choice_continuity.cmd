# Every engine of hybrid time: "direct", "hidden", "nested" and
# "picked" hold.
set counter_examples 0
tesk_check_refinement -i choice_continuity.kyv
reset
tesk_check_refinement -i choice_continuity.kyv -a ic3
reset
tesk_check_refinement -i choice_continuity.kyv -a bmc
quit
