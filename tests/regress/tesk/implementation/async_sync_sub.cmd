# The system implementation makes the whole of a synchronous composite
# stutter under its asynchronous parent: its leaf gets the composite's
# stutter variable.
set on_failure_script_quits 1
set counter_examples 0
tesk_check_composite_impl -i async_sync_sub.kyv -m async_sync_sub_map.txt -M -s sys.smv -R
!grep -c "t : Toggle(stutter)" sys.smv
quit
