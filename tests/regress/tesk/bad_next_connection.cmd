# A number connected to its next value and read under next would be read
# two steps ahead, which no step's formula can: the check is refused
# rather than answered for a formula one step early.
set on_failure_script_quits 1
set counter_examples 0
tesk_check_refinement -i next_connection_number.kyv -a ic3
echo not reached
quit
