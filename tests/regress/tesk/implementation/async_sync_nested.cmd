# A synchronous composite under an asynchronous parent stutters as a whole,
# down through an asynchronous composite inside it.
set on_failure_script_quits 1
set counter_examples 0
tesk_check_composite_impl -i async_sync_nested.kyv -m async_sync_nested_map.txt -M -s sys.smv -R
quit
