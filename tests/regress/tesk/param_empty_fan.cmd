# An array of size 0 at the lower bound of its parameter, its last element
# read under a guard, in hybrid time: the region must be n = 0 in the text
# and in the XML, and the instance of size 1 must fail as the region says.
set counter_examples 0
tesk_check_param_refinement -i param_empty_fan.kyv
reset
tesk_check_param_refinement -i param_empty_fan.kyv -f xml_no_text -o fan.xml
!cat fan.xml
reset
tesk_instantiate_parametric_arch -i param_empty_fan.kyv -p "n = 1" -o one.kyv
reset
tesk_check_refinement -i one.kyv
quit
