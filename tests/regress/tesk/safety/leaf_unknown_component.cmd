# A map naming a component the specification does not have fails the command.
set on_failure_script_quits 1
tesk_compute_fault_tree -i series.kyv -m unknown_component.map -x stuck.xml
quit
