# What the trace commands refuse: a property that holds cannot be debugged
# as failed, a trace number out of range, no trace number.
set on_failure_script_quits 1
tesk_check_refinement -i trace_inverter.kyv
tesk_debug_property -n 7
