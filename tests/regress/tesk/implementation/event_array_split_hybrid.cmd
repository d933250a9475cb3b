# event_array_split in hybrid time, the array outputs written with MDEFINE:
# the same answers as in discrete time.
set counter_examples 0
set bmc_length 30
tesk_check_composite_impl -i event_array_split.kyv -m event_array_split_zemo_map.txt
reset
tesk_check_composite_impl -i event_array_split.kyv -m event_array_split_zemo_bad_map.txt -R -a ic3
reset
tesk_check_composite_impl -i event_array_split.kyv -m event_array_split_zemo_map.txt -M -s sys.zemo -R
reset
tesk_check_composite_impl -i event_array_split.kyv -m event_array_split_zemo_map.txt -M -s sys.zemo -R -a bmc -k 30
reset
tesk_check_composite_impl -i event_array_split.kyv -m event_array_split_zemo_bad_map.txt -M -s sys.zemo -R -a ic3
reset
tesk_print_system_implementation -i event_array_split.kyv -m event_array_split_zemo_map.txt -o S.zemo
tesk_check_implementation -I S.zemo -c system
quit
