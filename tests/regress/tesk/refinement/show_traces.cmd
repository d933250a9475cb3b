set on_failure_script_quits 1
tesk_check_refinement -i chain_weak.kyv -s
tesk_show_traces
tesk_show_property -r
quit
