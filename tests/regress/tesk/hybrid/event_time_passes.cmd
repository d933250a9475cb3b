# The BDD engine reads an event as the others do, false while time passes:
# it found a run with the event at every step, time never passing.
tesk_check_refinement -i event_time_passes.kyv -a bdd
tesk_check_validation_prop -i event_time_passes.kyv -a bdd
reset
tesk_check_refinement -i event_time_passes.kyv
tesk_check_validation_prop -i event_time_passes.kyv
quit
