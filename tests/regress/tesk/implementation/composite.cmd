# The refinement of system.c by r.k fails (the first ack is free); the
# leaves are checked after it.
tesk_check_composite_impl -i relay.kyv -m map.txt
tesk_check_composite_impl -m deafmap.txt -R -S full
tesk_check_composite_impl -m map.txt -C c -S receptiveness
quit
