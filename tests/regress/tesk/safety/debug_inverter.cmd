# A relay then an inverter do not pass their input on: the failed
# implementation obligation is explained on its counterexample (x TRUE,
# a.outp TRUE, b.outp FALSE for ever), in full and quietly; a property
# checked twice on one trace is answered from the record the second time;
# without a formula every assumption and guarantee is checked, those of
# other components refused for their language.
tesk_check_refinement -i trace_inverter.kyv
tesk_debug_property -n 6
tesk_debug_property -s -n 6
tesk_check_ltlspec_on_trace -l 0 -p "G (a.outp <-> x)" 1
tesk_check_ltlspec_on_trace -l 0 -n 9 1
tesk_check_ltlspec_on_trace -l 0 -n 9 1
tesk_check_ltlspec_on_trace -l 0 -p "G (inp <-> outp)" -c Relay 1
tesk_check_ltlspec_on_trace -l 0 1
quit
