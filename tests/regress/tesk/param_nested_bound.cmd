# The regions of the parametric check are the verdicts of the instances
# for n = 1, 2 and 3.
set counter_examples 0
tesk_check_param_refinement -i param_nested_bound.kyv
reset
tesk_instantiate_parametric_arch -i param_nested_bound.kyv -p "n = 1" -o one.kyv
reset
tesk_check_refinement -i one.kyv
reset
tesk_instantiate_parametric_arch -i param_nested_bound.kyv -p "n = 2" -o two.kyv
reset
tesk_check_refinement -i two.kyv
reset
tesk_instantiate_parametric_arch -i param_nested_bound.kyv -p "n = 3" -o three.kyv
reset
tesk_check_refinement -i three.kyv
quit
