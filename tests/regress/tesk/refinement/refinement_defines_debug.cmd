# The counterexamples of a whole-architecture refinement check are debugged
# in each time domain: Mid's strict fails in the instance m, whose trace
# speaks the system's names. By construction of the counterexample strict's
# assumption holds and its guarantee fails, and r.k's contract holds with
# its assumption (f = a >= 0), so its guarantee holds too.
set bmc_length 30
set tesk_discrete_time 0
tesk_check_refinement -i refinement_defines.kyv -w -f xml_no_text -o hybrid.xml
tesk_debug_property -P m.strict_imp
reset
set tesk_discrete_time
tesk_check_refinement -i refinement_defines.kyv -w -f xml_no_text -o discrete.xml
tesk_debug_property -P m.strict_imp
quit
