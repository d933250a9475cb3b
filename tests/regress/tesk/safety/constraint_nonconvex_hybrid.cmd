# A non-convex constraint over a continuous value binds the fault tree's
# obligations at every instant: with it the system's contract never fails
# (FALSE), without it it fails with no fault (TRUE).
set bmc_length 30
tesk_compute_fault_tree -i constraint_nonconvex_hybrid.kyv
reset
tesk_compute_fault_tree -i constraint_nonconvex_free.kyv
quit
