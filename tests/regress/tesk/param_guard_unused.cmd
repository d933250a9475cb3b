# A configuration whose guards leave a type unused, parametric (Cell) or
# not (Buf), is written without it, and without an unused type over it;
# the instance kept and the one written check alike. A type that nothing
# uses at any value (Spare) stays, with its warning, as in a model without
# parameters. A type that another instance uses is written (the second
# specification). The verdicts follow from the comments of the
# specifications; the component lines show which types each instance
# holds, the assignment beside them which n it is. Without a value of n no
# guard is decided, and every type is written.
set on_failure_script_quits 1
set counter_examples 0
tesk_instantiate_parametric_arch -i param_guard_unused.kyv -p "n = 0" -o zero.kyv
tesk_check_refinement
reset
tesk_check_refinement -i zero.kyv
reset
tesk_instantiate_parametric_arch -i param_guard_unused.kyv -p "n = 2" -o two.kyv
tesk_check_refinement
reset
tesk_check_refinement -i two.kyv
reset
tesk_instantiate_automatically_arch -i param_guard_unused.kyv
!cat instantiated_0.csv; echo; grep COMPONENT instantiated_0.kyv
!cat instantiated_1.csv; echo; grep COMPONENT instantiated_1.kyv
!cat instantiated_2.csv; echo; grep COMPONENT instantiated_2.kyv
!cat instantiated_3.csv; echo; grep COMPONENT instantiated_3.kyv
reset
tesk_check_refinement -i instantiated_0.kyv
reset
tesk_check_refinement -i instantiated_1.kyv
reset
tesk_check_refinement -i instantiated_2.kyv
reset
tesk_check_refinement -i instantiated_3.kyv
reset
tesk_instantiate_parametric_arch -i param_guard_unused.kyv -o open.kyv
!grep COMPONENT open.kyv
reset
tesk_instantiate_parametric_arch -i param_guard_unused_shared.kyv -p "n = 0" -o shared.kyv
!grep COMPONENT shared.kyv
reset
tesk_check_refinement -i shared.kyv
reset
tesk_instantiate_automatically_arch -i param_guard_unused_shared.kyv
!cat instantiated_0.csv; echo
reset
tesk_check_refinement -i instantiated_0.kyv
quit
