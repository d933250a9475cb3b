# The non-convex constraint is a premise of every contract checked on the
# written model, not of the first only. Verdicts by construction (see the
# model).
set bmc_length 30
set counter_examples 0
tesk_check_composite_impl -R -i constraint_nonconvex_contracts.kyv -m constraint_nonconvex_map.txt -M -s sys.zemo
quit
