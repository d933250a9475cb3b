# The system over forty nested max and min is written in timed time at
# once: the search for the defines that hold an event clock, and their
# replacement in the properties, followed every path through the operands
# that each max and min repeat (forty deep did not end).
tesk_print_system_implementation -i nested_max_clocked.kyv
quit
