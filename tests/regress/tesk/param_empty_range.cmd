# An instance whose refining range is empty: the file written for n = 0
# must read back (no empty REFINEDBY list), and the instance for n = 2
# must hold as the region says.
set counter_examples 0
tesk_check_param_refinement -i param_empty_range.kyv
reset
tesk_instantiate_parametric_arch -i param_empty_range.kyv -p "n = 0" -o zero.kyv
reset
!cat zero.kyv
tesk_check_syntax -i zero.kyv
reset
tesk_instantiate_parametric_arch -i param_empty_range.kyv -p "n = 2" -o two.kyv
reset
tesk_check_refinement -i two.kyv
quit
