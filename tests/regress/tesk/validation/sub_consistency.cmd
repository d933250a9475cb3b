# The consistency of a component's subcomponent contracts on the whole
# architecture is checked in every instance of the component, with the
# verdicts of its own context.
tesk_check_validation_prop -i sub_consistency.kyv -s
reset
tesk_check_validation_prop -i sub_consistency.kyv -w -s
quit
