# An array sized by the sum of two parameters, in hybrid time: the region
# must hold exactly where n + m <= 2, in the text and in the XML, and the
# instantiated models must agree with it at both ends of the sum.
set counter_examples 0
tesk_check_param_refinement -i param_two_sizes.kyv
reset
tesk_check_param_refinement -i param_two_sizes.kyv -f xml_no_text -o two.xml
!cat two.xml
reset
tesk_get_required_arch_params -i param_two_sizes.kyv -o -
reset
tesk_instantiate_parametric_arch -i param_two_sizes.kyv -p "n = 0, m = 1" -o low.kyv
reset
tesk_check_refinement -i low.kyv
reset
tesk_instantiate_parametric_arch -i param_two_sizes.kyv -p "n = 1, m = 1" -o edge.kyv
reset
tesk_check_refinement -i edge.kyv
reset
tesk_instantiate_parametric_arch -i param_two_sizes.kyv -p "n = 1, m = 2" -o over.kyv
reset
tesk_check_refinement -i over.kyv
quit
