# enum_values.cmd in hybrid time with zemo leaves: the written system
# implementation reads back. silent holds; soon fails, as time may elapse
# before the first discrete step, and so does wrong.
set on_failure_script_quits 1
set counter_examples 0
tesk_check_composite_impl -i enum_values.kyv -m enum_values_zemo_map.txt -M -s sys.zemo -R
tesk_print_system_implementation -m enum_values_zemo_map.txt -o sys2.zemo
!cmp sys.zemo sys2.zemo && echo same
quit
