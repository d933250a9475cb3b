# The parametric check agrees with the checks of the instances.
set counter_examples 0
tesk_check_param_refinement -i param_der_events.kyv
reset
tesk_instantiate_parametric_arch -i param_der_events.kyv -p "n = 2" -o param_der_events_2.kyv
reset
tesk_check_refinement -i param_der_events_2.kyv
quit
