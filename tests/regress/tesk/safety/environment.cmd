set verbose_level 1
tesk_compute_fault_tree -a bdd -i environment.kyv
quit
