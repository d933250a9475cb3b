# A constraint of a subcomponent over its event port restricts the events
# of the whole architecture as it does the subcomponent's own context:
# events recur and each one is marked by o, so no run stays quiet. The
# verdicts are those of the subcomponent's lines and known by
# construction. Timed time, then hybrid time.
tesk_check_validation_prop -i whole_event_constraint.kyv -w
reset
unset tesk_timed
tesk_check_validation_prop -i whole_event_constraint.kyv -w
quit
