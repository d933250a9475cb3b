# In hybrid time the BDD engine refuses the obligations: the command fails.
set on_failure_script_quits 1
tesk_compute_fault_tree -a bdd -i series.kyv
quit
