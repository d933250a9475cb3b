# Interface defines holding event clocks, one through another, in the
# contracts of a timed refinement: every engine gives the verdicts of the
# twin whose defines are written out (c and f OK, d NOT OK). The refinement
# check flattened the obligations without expanding such defines, so the
# untiming met the hybrid clock kind and stopped with "unhandled node type".
# Last with counterexamples, so the trace builder walks the model's
# defines; -s keeps the trace's values out of the output.
set bmc_length 30
set counter_examples 0
tesk_check_refinement -i interface_define_clock.kyv
reset
tesk_check_refinement -i interface_define_clock_twin.kyv
reset
tesk_check_refinement -i interface_define_clock.kyv -a ic3
reset
tesk_check_refinement -i interface_define_clock.kyv -a bmc
reset
set counter_examples 1
tesk_check_refinement -i interface_define_clock.kyv -s
quit
