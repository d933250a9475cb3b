# The anonymized copy of a specification over continuous ports and events
# reads back in hybrid time and keeps the verdicts of the original, check by
# check; the copy names none of the original identifiers. The bound leaves
# the proofs room on every build.
set counter_examples 0
set bmc_length 30
tesk_write_anonymized_models -i anonymize_continuous.kyv -d anonymize_continuous_map.csv
!cat anonymize_continuous_map.csv anonymize_continuous_anonymous.kyv
tesk_check_refinement
tesk_check_validation_prop
reset
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i anonymize_continuous_anonymous.kyv
tesk_check_validation_prop
quit
