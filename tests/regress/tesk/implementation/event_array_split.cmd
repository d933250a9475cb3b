# Leaves implement their arrays of events by array defines: a.e and a.o[1]
# follow x[0] and x[1] every other step, b.e follows its i[1] in the other
# steps. So c and u hold and d (y[1] needs x[0]) does not; the bad Alpha
# sends x[0] to o[1], which breaks k and c and makes d and u hold. Every
# route answers as over the scalar twin.
set counter_examples 0
set bmc_length 30
tesk_check_composite_impl -i event_array_split.kyv -m event_array_split_map.txt
reset
tesk_check_composite_impl -i event_array_split.kyv -m event_array_split_bad_map.txt -R -a ic3
reset
tesk_check_composite_impl -i event_array_split.kyv -m event_array_split_map.txt -M -s sys.smv -R -S full
reset
tesk_check_composite_impl -i event_array_split.kyv -m event_array_split_map.txt -M -s sys.smv -R -a bmc -k 30
reset
tesk_check_composite_impl -i event_array_split.kyv -m event_array_split_bad_map.txt -M -s sys.smv -R -a ic3
reset
tesk_print_system_implementation -i event_array_split.kyv -m event_array_split_map.txt -o S.smv
tesk_check_implementation -I S.smv -c system
reset
tesk_check_composite_impl -i event_array_split_scalar.kyv -m event_array_split_scalar_map.txt
reset
tesk_check_composite_impl -i event_array_split_scalar.kyv -m event_array_split_scalar_bad_map.txt -R -a ic3
reset
tesk_check_composite_impl -i event_array_split_scalar.kyv -m event_array_split_scalar_map.txt -M -s sys.smv -R -S full
reset
tesk_check_composite_impl -i event_array_split_scalar.kyv -m event_array_split_scalar_map.txt -M -s sys.smv -R -a bmc -k 30
reset
tesk_check_composite_impl -i event_array_split_scalar.kyv -m event_array_split_scalar_bad_map.txt -M -s sys.smv -R -a ic3
reset
tesk_print_system_implementation -i event_array_split_scalar.kyv -m event_array_split_scalar_map.txt -o S.smv
tesk_check_implementation -I S.smv -c system
quit
