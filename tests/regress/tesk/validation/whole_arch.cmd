# -w: each property in every context its component type is instantiated in
# (M twice, as m and n); the system's own in the system instance. The
# second run reports the recorded verdicts once each, with the same traces.
tesk_check_validation_prop -i twice.kyv -w -s
tesk_check_validation_prop -w -s
quit
