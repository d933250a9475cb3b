# A trace number outside the stored traces is refused.
set on_failure_script_quits 1
tesk_check_refinement -i trace_inverter.kyv
tesk_check_ltlspec_on_trace -p "G x" 2
