set on_failure_script_quits 1
set counter_examples 0
# a and b are both of type Mid, which has no parameter of its own, and each
# holds a Low whose p inverters in a chain refine always (outp <-> inp)
# exactly when p is even. With a.d.p and b.d.p apart, the instance model
# needs two definitions of Mid, one for each Low; b must not take a's. So
# each check below has one Low that fails (p = 1) and one that holds (p = 2).
tesk_instantiate_parametric_arch -i param_collect_shared.kyv -p "a.d.p = 1, b.d.p = 2" -o one_two.kyv
reset
tesk_check_refinement -i one_two.kyv
reset
tesk_instantiate_parametric_arch -i param_collect_shared.kyv -p "a.d.p = 2, b.d.p = 1" -o two_one.kyv
reset
tesk_check_refinement -i two_one.kyv
reset
# The enumeration gives the same two, and (1, 1) and (2, 2) with one Low.
tesk_instantiate_automatically_arch -i param_collect_shared.kyv
reset
tesk_check_refinement -i instantiated_0.kyv
reset
tesk_check_refinement -i instantiated_1.kyv
reset
tesk_check_refinement -i instantiated_2.kyv
reset
tesk_check_refinement -i instantiated_3.kyv
quit
