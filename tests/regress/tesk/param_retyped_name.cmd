# The system's Boolean parameter q and Low's integer parameter q are
# enumerated one after the other: Low's q reaches the solver as an integer
# of its own, not as the system's Boolean. Both commands meet the 2 x 2
# configurations explained in the fixture: four instances, and a region of
# high that fails exactly where the system's q is false.
set on_failure_script_quits 1
tesk_instantiate_automatically_arch -i param_retyped_name.kyv
!cat instantiated_0.csv; echo; cat instantiated_1.csv; echo; cat instantiated_2.csv; echo; cat instantiated_3.csv; echo
reset
tesk_check_refinement -i instantiated_3.kyv
reset
tesk_check_param_refinement -i param_retyped_name.kyv -a ic3
quit
