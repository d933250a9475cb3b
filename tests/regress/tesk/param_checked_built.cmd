# A model an instantiation leaves parametric stays the session's built
# model: each parametric check of it checks it as the first did, and a
# later one does not meet what an earlier one declared.
set counter_examples 0
tesk_instantiate_parametric_arch -i param_nested_bound.kyv -o built.kyv
tesk_check_param_refinement -C early
tesk_check_param_refinement -C early
tesk_check_param_refinement -C upto
tesk_check_param_refinement -C upto
quit
