# A leaf's refinement define read by its constraint, in each time domain,
# per component and over the whole architecture, also for a leaf
# subcomponent: each verdict must match the one given for the twin with the
# define written out.
set counter_examples 0
set bmc_length 30
set tesk_discrete_time
tesk_check_validation_prop -i leaf_defines.kyv
reset
tesk_check_validation_prop -i leaf_defines_expanded.kyv
reset
tesk_check_validation_prop -i leaf_defines.kyv -w
reset
tesk_check_validation_prop -i leaf_defines_expanded.kyv -w
reset
tesk_check_consistency -i leaf_defines.kyv
reset
tesk_check_validation_prop -i leaf_defines_sub.kyv -w
reset
tesk_check_validation_prop -i leaf_defines_sub_expanded.kyv -w
reset
unset tesk_discrete_time
tesk_check_validation_prop -i leaf_defines.kyv
reset
tesk_check_validation_prop -i leaf_defines_expanded.kyv
reset
tesk_check_validation_prop -i leaf_defines.kyv -w
reset
tesk_check_validation_prop -i leaf_defines_expanded.kyv -w
reset
set tesk_timed
tesk_check_validation_prop -i leaf_defines.kyv
reset
tesk_check_validation_prop -i leaf_defines_expanded.kyv
reset
tesk_check_validation_prop -i leaf_defines.kyv -w
reset
tesk_check_validation_prop -i leaf_defines_expanded.kyv -w
reset
tesk_check_consistency -i leaf_defines.kyv
quit
