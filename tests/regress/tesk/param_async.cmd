# Asynchronous parametric compositions: a subcomponent that the parameter
# values do not create neither moves nor stutters. The instantiated models
# give the answers the regions must agree with.
tesk_check_param_refinement -i param_async_array.kyv
reset
tesk_instantiate_parametric_arch -i param_async_array.kyv -p "n = 1" -o one.kyv
reset
tesk_check_refinement -i one.kyv -s
reset
tesk_instantiate_parametric_arch -i param_async_array.kyv -p "n = 2" -o two.kyv
reset
tesk_check_refinement -i two.kyv -s
reset
tesk_check_param_refinement -i param_async_guarded.kyv
reset
tesk_check_param_refinement -i param_async_fair.kyv
reset
set tesk_async_fairness 1
tesk_check_param_refinement -i param_async_fair.kyv
quit
