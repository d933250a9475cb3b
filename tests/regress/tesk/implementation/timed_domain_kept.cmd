# The system implementation is written in its leaves' discrete time, and
# checked there: X~ never holds, so gap does. Writing it must leave the
# specification in continuous time, where the refinement of gap fails
# (a later check found it to hold).
set counter_examples 0
set bmc_length 30
tesk_print_system_implementation -i timed_domain_kept.kyv -m timed_domain_kept_map.txt -o sys.smv
!head -3 sys.smv | grep TIME
tesk_check_refinement
reset
tesk_check_composite_impl -i timed_domain_kept.kyv -m timed_domain_kept_map.txt -M -s sys.smv -R
tesk_check_refinement
quit
