# The system file embeds good.smv; it is written before it is checked, and
# a check of it against system.c fails on the free first ack.
tesk_check_composite_impl -i relay.kyv -m map.txt -M -s sys.smv -R
!grep -c "next(o) := i" sys.smv
tesk_print_system_implementation -m map.txt -o sys2.smv
!cmp sys.smv sys2.smv && echo same
tesk_print_system_implementation -L
quit
