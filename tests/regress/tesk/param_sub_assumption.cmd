# Parameter values that the system's assumptions allow but that give a
# subcomponent values its own assumptions refuse (see the comments of the
# two specifications) are named, and belong to neither region: pass holds
# and flip fails for every value that can be instantiated, and only for
# those. The automatic instantiation writes the two configurations n = 2
# and n = 3, whose checks agree with the regions; an instantiation with
# n = 1 is refused.
set counter_examples 0
tesk_check_param_refinement -i param_sub_assumption.kyv
reset
tesk_check_param_refinement -i param_sub_assumption_array.kyv
reset
tesk_instantiate_automatically_arch -i param_sub_assumption.kyv
reset
tesk_check_refinement -i instantiated_0.kyv
reset
tesk_check_refinement -i instantiated_1.kyv
reset
tesk_instantiate_parametric_arch -i param_sub_assumption.kyv -p "n = 1" -o one.kyv
quit
