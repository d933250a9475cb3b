# A refined-by element of a subcomponent array whose index names a
# parameter, plain (k) or ranged (j), gets the instance the value picks,
# folded to a number: the model an instantiation leaves in memory and the
# one it writes list the same elements (r[1 - n] is r[0] for n = 1, r[1]
# for n = 0), and the written file passes its own syntax check.
tesk_instantiate_parametric_arch -i param_refinedby_param_index.kyv -p "n = 1" -o out.kyv
tesk_check_refinement
reset
tesk_check_syntax -i out.kyv
reset
tesk_check_refinement -i out.kyv
reset
tesk_instantiate_parametric_arch -i param_refinedby_param_index.kyv -p "n = 0" -o out.kyv
tesk_check_refinement
reset
tesk_check_refinement -i out.kyv
reset
# The same for an index computed from the variable of the element's range
# or of the refined contract (r[i - 1], r[2 * i + 1], r[j + 1]): each
# contract holds only with the instance the index computes.
tesk_check_refinement -i param_refinedby_ranged_index.kyv
quit
