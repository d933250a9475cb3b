# The formula of a validation property is type-checked before any engine
# reads it.
tesk_check_validation_prop -i entailment_event_number.kyv
quit
