# In hybrid time the BDD engine checks the Boolean obligations: the fault
# tree is the one of discrete time, file for file.
set on_failure_script_quits 1
tesk_compute_fault_tree -a bdd -i series.kyv
quit
