# Array elements picked by an input read at run time, in connections,
# contracts and the constraint, in each time domain; the same architecture
# with every element read by a constant index gives the same verdicts. The
# run-time index is flattened into a chain of cases whose last one has no
# default, which the encoder reports on the error stream.
set counter_examples 0
tesk_check_refinement -i runtime_index.kyv
reset
tesk_check_refinement -i runtime_index_expanded.kyv
reset
set tesk_discrete_time
set tesk_make_warnings_errors
tesk_check_refinement -i runtime_index.kyv
reset
unset tesk_make_warnings_errors
tesk_check_refinement -i runtime_index_expanded.kyv
quit
