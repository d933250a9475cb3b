# Types that stutter below an asynchronous parent and never stutter
# elsewhere share one module in the written system implementation: it
# reads back, and the instances that never stutter are fed FALSE.
set on_failure_script_quits 1
set counter_examples 0
tesk_check_composite_impl -i async_sync_reuse.kyv -m async_sync_reuse_map.txt -M -s sys.smv -R
!grep -c "(FALSE)" sys.smv
tesk_print_system_implementation -m async_sync_reuse_map.txt -o sys2.smv
!cmp sys.smv sys2.smv && echo same
quit
