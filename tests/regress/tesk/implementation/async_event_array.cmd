# Arrays of events of a subcomponent that stutters, below a synchronous
# wrapper and directly under the asynchronous parent: none of their
# elements occurs while it stutters. The compositional and the monolithic
# checks answer as over the same systems written with single events.
set counter_examples 0
tesk_check_composite_impl -i async_event_array.kyv -m async_event_array_map.txt
reset
tesk_check_composite_impl -i async_event_array.kyv -m async_event_array_map.txt -M -s sys.smv -R
reset
tesk_check_composite_impl -i async_event_scalar.kyv -m async_event_scalar_map.txt
reset
tesk_check_composite_impl -i async_event_scalar.kyv -m async_event_scalar_map.txt -M -s sys.smv -R
reset
tesk_check_composite_impl -i async_event_out.kyv -m async_event_out_map.txt
reset
tesk_check_composite_impl -i async_event_out.kyv -m async_event_out_map.txt -M -s sys.smv -R
quit
