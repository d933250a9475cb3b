# The composed system keeps the constraint over the continuous level while
# time elapses: its contract zero, which is the constraint itself, holds;
# one fails.
set bmc_length 30
set counter_examples 0
tesk_check_composite_impl -i constraint_continuous_hybrid.kyv -m constraint_continuous_map.txt -M -s sys.zemo
quit
