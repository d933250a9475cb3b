# The fault modes of a leaf are computed over finite-state encodings: an
# implementation with integer variables fails the command.
set on_failure_script_quits 1
tesk_compute_fault_tree -i series_int.kyv -m relays_int.map -x frozen.xml
quit
