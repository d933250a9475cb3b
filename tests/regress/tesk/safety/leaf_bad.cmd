# A library with an invalid probability fails the command, naming file and line.
set on_failure_script_quits 1
tesk_compute_fault_tree -i series.kyv -m relays.map -x stuck_bad.xml
quit
