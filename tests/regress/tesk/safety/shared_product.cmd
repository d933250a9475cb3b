# A subcontract refining two contracts: its environment event is the
# conjunction of what each refinement found, as minimal cubes.
set verbose_level 1
tesk_compute_fault_tree -a bdd -i shared_product.kyv
quit
