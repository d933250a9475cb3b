# time_until and time_since in timed contracts: each relay contract
# implies the weaker bound and not the stronger one.
tesk_check_refinement -i event_until.kyv -a ic3
reset
tesk_check_refinement -i event_until_late.kyv -a ic3
reset
tesk_check_refinement -i event_since.kyv -a ic3
reset
tesk_check_refinement -i event_since_late.kyv -a ic3
reset
quit
