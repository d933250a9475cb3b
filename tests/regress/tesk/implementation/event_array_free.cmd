# The free variable for the unconnected array of events h.i is an array of
# Booleans, so that the system implementation reads back: the monolithic
# check of the template's composition answers.
set on_failure_script_quits 1
tesk_print_implementation_template -i event_array_free.kyv
tesk_check_composite_impl -m event_array_free_map.txt -M -s sys.smv -R
!grep "_h.i :" sys.smv
quit
