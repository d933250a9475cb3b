# A refinement that fails with no failure is reported NOT OK.
tesk_compute_fault_tree -i unrefined.kyv
quit
