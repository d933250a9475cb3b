# A map naming an implementation file that cannot be read fails the command, naming it.
set on_failure_script_quits 1
tesk_compute_fault_tree -i series.kyv -m unreadable.map -x stuck.xml
quit
