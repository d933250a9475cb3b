# In the old SMV format a zemo leaf's "main" is the leaf itself. The system
# implementation reads each leaf as the implementation check does, with
# that "main" placed as the leaf's instance: leaves with a flow, with
# events, or with a module of their own named Gate compose into Top, which
# is checked as written. The verdicts hold by construction (see the
# leaves): the leaves that keep o false or true only where i is meet
# always (b -> a), the one that keeps o true does not. Each old-format
# leaf is followed by its current-format twin, with the same verdict.
set on_failure_script_quits 1
set counter_examples 0
set tesk_old_smv_format 1
tesk_check_composite_impl -i old_format_gate.kyv -m old_format_gate_off_map.txt -M -s sys.zemo -R
tesk_check_composite_impl -m old_format_gate_on_map.txt -M -s sys.zemo -R
!echo "Gate old_format_gate_event.zemo" > map.txt
tesk_check_composite_impl -m map.txt -M -s sys.zemo -R
!echo "Gate old_format_gate_namesake.zemo" > map.txt
tesk_check_composite_impl -m map.txt -M -s sys.zemo -R
tesk_print_system_implementation -m old_format_gate_off_map.txt -o off.zemo
tesk_check_implementation -I off.zemo -c Top
reset
set tesk_old_smv_format 0
!echo "Gate old_format_gate_off_new.zemo" > map.txt
tesk_check_composite_impl -i old_format_gate.kyv -m map.txt -M -s sys.zemo -R
!echo "Gate old_format_gate_on_new.zemo" > map.txt
tesk_check_composite_impl -m map.txt -M -s sys.zemo -R
!echo "Gate old_format_gate_event_new.zemo" > map.txt
tesk_check_composite_impl -m map.txt -M -s sys.zemo -R
!echo "Gate old_format_gate_namesake_new.zemo" > map.txt
tesk_check_composite_impl -m map.txt -M -s sys.zemo -R
quit
