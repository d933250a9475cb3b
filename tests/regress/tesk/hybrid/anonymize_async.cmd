# The anonymized copy declares no stutter port, its map holds only the
# names of the specification, and its entailment holds as the original's.
tesk_write_anonymized_models -i anonymize_async.kyv -d map.csv
!cat map.csv anonymize_async_anonymous.kyv
tesk_check_validation_prop
reset
tesk_check_validation_prop -i anonymize_async_anonymous.kyv
quit
