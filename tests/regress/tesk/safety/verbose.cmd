# At verbose level 1 every obligation is shown over the failure variables,
# before and after the connections are substituted.
set verbose_level 1
tesk_compute_fault_tree -i series.kyv
set verbose_level 0
quit
