# Two relays in series anonymized with their implementation: one generated
# name per identifier, shared by the specification and the implementation;
# the system keeps its name. Without -d no map file is left behind.
tesk_write_anonymized_models -i series.kyv -m relays.map -d names.csv
!cat series_anonymous.kyv names.csv x8.smv
reset
tesk_write_anonymized_models -i series.kyv
!test -e __tmp__.csv || echo "no temporary map"
quit
