# The anonymized copy declares no stutter port, its map holds only the
# names of the specification, and its entailment holds as the original's.
# The bound leaves the proof room on every build (its IC3 depth varies).
tesk_write_anonymized_models -i anonymize_async.kyv -d map.csv
!cat map.csv anonymize_async_anonymous.kyv
set bmc_length 30
tesk_check_validation_prop
reset
set bmc_length 30
tesk_check_validation_prop -i anonymize_async_anonymous.kyv
quit
