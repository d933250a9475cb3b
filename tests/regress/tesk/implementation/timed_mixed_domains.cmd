# Leaves implemented in whole-number time make a system in whole-number
# time, where by2 holds, in either order of the subcomponents. A leaf in
# continuous time among them is refused: the system was written in the
# time of whichever leaf came last, and by2 held or failed with the order.
set on_failure_script_quits 1
set counter_examples 0
set bmc_length 30
tesk_check_composite_impl -i timed_mixed_domains.kyv -m timed_mixed_domains_discrete.txt -M -s sys.smv -R
reset
tesk_check_composite_impl -i timed_mixed_domains_swapped.kyv -m timed_mixed_domains_discrete.txt -M -s sys.smv -R
reset
tesk_check_composite_impl -i timed_mixed_domains.kyv -m timed_mixed_domains_map.txt -M -s sys.smv -R
echo not reached
quit
