# Timed traces cannot be debugged yet, but with no failed obligation there
# is nothing to debug, and the command succeeds without a word.
set on_failure_script_quits 1
tesk_check_refinement -i relay.kyv
tesk_debug_property
reset
tesk_check_refinement -i relay_slow.kyv -a bmc -s
tesk_debug_property
echo not reached
quit
