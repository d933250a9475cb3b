# A fault model named F (a keyword) cannot name an instance of the extended
# model: the extension fails, naming it.
set on_failure_script_quits 1
tesk_compute_fault_tree -i series.kyv -m relays.map -x stuck_keyword.xml
quit
