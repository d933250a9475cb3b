# async_event_out in timed time: a leaf that never emits o[0] emits
# nothing while it stutters either (see async_event_array). The toggle's own
# contract fails across time elapses, where it keeps its value.
set counter_examples 0
tesk_check_composite_impl -i async_event_out.kyv -m async_event_timed_map.txt
reset
tesk_check_composite_impl -i async_event_out.kyv -m async_event_timed_map.txt -M -s sys.smv -R
quit
