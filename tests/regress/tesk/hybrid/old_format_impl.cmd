# In the old SMV format a zemo file's "main" is the implementation itself,
# while in hybrid time the checks name a component's symbols in its
# instance: the file's "main" is read as that instance. Gate's template
# reads back (its free o breaks the contract); the hand-written Gate that
# keeps o false meets always (o -> i) and the one that keeps o true does
# not, checked alone and as the leaf of Top.
set on_failure_script_quits 1
set tesk_old_smv_format 1
set counter_examples 0
tesk_print_implementation_template -i old_format_gate.kyv -c Gate
!grep -c "MODULE" Gate.zemo
tesk_check_implementation -c Gate -I Gate.zemo
reset
tesk_check_implementation -i old_format_gate.kyv -c Gate -I old_format_gate_off.zemo
reset
tesk_check_implementation -i old_format_gate.kyv -c Gate -I old_format_gate_on.zemo
reset
tesk_check_composite_impl -i old_format_gate.kyv -m old_format_gate_off_map.txt
reset
tesk_check_composite_impl -i old_format_gate.kyv -m old_format_gate_on_map.txt
quit
