# Two relays in series: each failure alone is a cut set.
tesk_compute_fault_tree -i series.kyv
quit
