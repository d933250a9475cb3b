# The refinement of system.c by r.k fails (the first ack is free): the
# summary of a check of that one contract says so, also when the stored
# result is printed again; the leaf checks follow.
tesk_check_composite_impl -i relay.kyv -m map.txt -C c
tesk_check_composite_impl -m map.txt -C c
quit
