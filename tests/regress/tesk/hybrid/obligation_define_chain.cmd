# A hybrid obligation keeps the defines whose bodies the HRELTL reader
# takes, written as cases where they hold connectives, so that a chain of
# defines each reaching the one before twice is written once per define;
# a define with arithmetic as its value, one that reads it and one with an
# event clock are spelled out in the property.
set on_failure_script_quits 1
tesk_print_proof_obligations -i obligation_define_chain.kyv
!cat obligation_define_chain.kyv_system_holds_i.hreltl
!cat obligation_define_chain.kyv_system_wide_i.hreltl
quit
