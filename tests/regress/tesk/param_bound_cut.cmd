# The assignment bound -b cuts the candidate values of n short. A refinement
# that fails only for n = 2 must not read as OK when n = 2 was never a
# candidate (-b 1), its valid region covers only the candidates (-b 2), and
# with every candidate (-b 3) the region is the whole assumption again. With
# param_odd and -b 1 the counterexample lies outside the candidates: the
# obligation is undecided, not OK.
tesk_check_param_refinement -i param_chain.kyv -b 1
reset
tesk_check_param_refinement -i param_chain.kyv -b 2
reset
tesk_check_param_refinement -i param_chain.kyv -b 3
reset
tesk_check_param_refinement -i param_odd.kyv -b 1
reset
tesk_check_param_refinement -i param_odd.kyv -b 1 -f xml -o cut.xml
!grep -A1 "<Value" cut.xml
quit
