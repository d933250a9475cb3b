# An array port whose highest index is the largest int, over hybrid time:
# the refinement of pass holds; other reads another element and fails.
set on_failure_script_quits 1
tesk_check_refinement -i array_top_index.kyv
quit
