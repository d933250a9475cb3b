# Arrays of continuous ports in a parametric check: the verdicts and the
# region agree with the checks of the instances.
set counter_examples 0
tesk_check_param_refinement -i param_continuous_array.kyv
reset
tesk_instantiate_parametric_arch -i param_continuous_array.kyv -p "n = 2" -o param_continuous_array_2.kyv
reset
tesk_check_refinement -i param_continuous_array_2.kyv
quit
