# Arrays of events are declared as arrays of Booleans in the template, so
# that it passes the compatibility check; its free o[1] breaks the contract.
set on_failure_script_quits 1
tesk_print_implementation_template -i event_array_leaf.kyv
!grep "array" Hand.zemo
tesk_check_implementation -I Hand.zemo
quit
