# Receptiveness of a leaf below an asynchronous refinement: its
# implementation need not declare the stutter event. The relay is receptive;
# the one without an initial state for a high input is not, as it is not
# below a synchronous refinement.
set counter_examples 0
tesk_check_composite_impl -i relay_async.kyv -m map.txt -R -S full
tesk_check_composite_impl -m stubborn_map.txt -R -S full
reset
tesk_check_composite_impl -i relay.kyv -m stubborn_map.txt -R -S full
quit
