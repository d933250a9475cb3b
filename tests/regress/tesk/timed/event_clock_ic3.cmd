# time_until and time_since in timed contracts: each relay contract
# implies the weaker bound and not the stronger one; a bound holds only
# where an event is ahead (behind), so one in an assumption brings the
# event and a relay that never answers meets no bound.
tesk_check_refinement -i event_until.kyv -a ic3
reset
tesk_check_refinement -i event_until_late.kyv -a ic3
reset
tesk_check_refinement -i event_since.kyv -a ic3
reset
tesk_check_refinement -i event_since_late.kyv -a ic3
reset
tesk_check_refinement -i event_until_pending.kyv -a ic3
reset
tesk_check_refinement -i event_since_pending.kyv -a ic3
reset
tesk_check_refinement -i event_silent.kyv -a ic3
reset
quit
