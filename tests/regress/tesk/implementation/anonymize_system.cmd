# The implementation of the system component is written under a name of the
# map, like every other: the system keeps its name in the specification, and
# the map once lacked the one made for its implementation. The anonymized
# implementation, a flat model, is read in the format of flat models and
# keeps the verdict of the original.
set counter_examples 0
tesk_check_implementation -i lone_contract.kyv -I lone_good.smv -c system
reset
tesk_write_anonymized_models -i lone_contract.kyv -m lone_good_map.txt -d lone_anonymous.csv
!cat lone_anonymous.csv
reset
set tesk_old_smv_format 1
tesk_check_implementation -i lone_contract_anonymous.kyv -I x4.smv -c system
quit
