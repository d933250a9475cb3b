# The written model keeps a non-convex constraint over the continuous level
# at its discrete steps only: the check takes it as a premise, as the
# refinement check does. The verdicts are known by construction (see each
# model); the twin asks the same questions with the constraints written as
# assumptions.
set bmc_length 30
set counter_examples 0
tesk_check_composite_impl -R -S implementation -i constraint_nonconvex_neq.kyv -m constraint_nonconvex_map.txt -M -s sys.zemo
reset
tesk_check_composite_impl -R -S implementation -i constraint_nonconvex_gap.kyv -m constraint_nonconvex_map.txt -M -s sys.zemo
reset
tesk_check_composite_impl -R -S implementation -i constraint_nonconvex_future.kyv -m constraint_nonconvex_map.txt -M -s sys.zemo
reset
tesk_check_composite_impl -R -S implementation -i constraint_nonconvex_nested.kyv -m constraint_nonconvex_map.txt -M -s sys.zemo
reset
tesk_check_composite_impl -R -S implementation -i constraint_nonconvex_async.kyv -m constraint_nonconvex_map.txt -M -s sys.zemo
reset
tesk_check_composite_impl -R -S implementation -i constraint_nonconvex_far.kyv -m constraint_nonconvex_map.txt -M -s sys.zemo
reset
tesk_check_composite_impl -R -S implementation -i constraint_nonconvex_twin.kyv -m constraint_nonconvex_map.txt -M -s sys.zemo
quit
