# Names of fault models and modes that are keywords (F, count) cannot name
# the extended model's modules and instances: the library is refused.
set on_failure_script_quits 1
tesk_compute_fault_tree -i series.kyv -m relays.map -x stuck_keyword.xml
quit
