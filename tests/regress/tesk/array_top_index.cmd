# The refinement of pass holds: the same guarantee; other reads another element.
set on_failure_script_quits 1
tesk_check_refinement -i array_top_index.kyv
quit
