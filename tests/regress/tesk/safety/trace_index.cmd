# A property index outside the database is refused.
set on_failure_script_quits 1
tesk_check_refinement -i trace_inverter.kyv
tesk_check_ltlspec_on_trace -n 42 1
