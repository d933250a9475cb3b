# A system without contracts has no fault tree.
set on_failure_script_quits 1
tesk_compute_fault_tree -i nocontract.kyv
quit
