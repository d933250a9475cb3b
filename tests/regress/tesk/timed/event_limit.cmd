# Inside an interval that ends at an event, the time until the event tends
# to 0 though the monitor starts again at the event: a relay that keeps
# the time until its answer above 3 all along is inconsistent and refines
# any contract, by the default engine, IC3 and BMC.
tesk_check_consistency -i event_until_approach.kyv
reset
tesk_check_refinement -i event_until_approach.kyv
reset
tesk_check_refinement -i event_until_approach.kyv -a ic3
reset
tesk_check_refinement -i event_until_approach.kyv -a bmc
reset
quit
