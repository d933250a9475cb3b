# Event clocks over elements of arrays of events answer as over single
# events, on every engine. The relay's template lets o[0] occur with no
# o[1] ahead and breaks k; a relay whose outputs never occur (silent.smv)
# meets k and, composed, every contract of the system vacuously.
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i event_clock_array.kyv
reset
tesk_check_refinement -i event_clock_array.kyv -a ic3
reset
tesk_check_refinement -i event_clock_array.kyv -a bmc -k 30
reset
tesk_check_refinement -i event_clock_scalar.kyv
reset
tesk_check_refinement -i event_clock_scalar.kyv -a ic3
reset
tesk_check_refinement -i event_clock_scalar.kyv -a bmc -k 30
reset
tesk_print_implementation_template -i event_clock_array.kyv
tesk_check_implementation -I Relay.smv
!sed -e 's/^    URGENT o\[0\];/    TRANS !o[0] \& !o[1];\n    URGENT o[0];/' Relay.smv > silent.smv
tesk_check_implementation -I silent.smv -c Relay
tesk_check_implementation -I silent.smv -c Relay -a ic3
!echo "Relay silent.smv" > silent_map.txt
tesk_check_composite_impl -m silent_map.txt -M -s sys.smv -R
tesk_check_composite_impl -m silent_map.txt -M -s sys.smv -R -a ic3
quit
