# An entailment checked on the whole architecture fails with a trace over
# the architecture's names: debugging it must not crash on the names that
# lie in the system's instance there (they resolve to no formula of the
# component, so they get no verdict), and the property checked in the
# component is debugged as before.
tesk_check_validation_prop -i debug_whole_arch.kyv -w
tesk_debug_property -s
reset
tesk_check_validation_prop -i debug_whole_arch.kyv
tesk_debug_property -P system.bad
quit
