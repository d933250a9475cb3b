# An implementation without the variable the fault library extends fails the command
# with the library's traceback.
set on_failure_script_quits 1
tesk_compute_fault_tree -i series.kyv -m renamed_port.map -x stuck.xml
quit
