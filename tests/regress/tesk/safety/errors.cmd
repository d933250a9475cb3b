# A contract the system does not have.
set on_failure_script_quits 1
tesk_compute_fault_tree -i series.kyv -C nope
quit
