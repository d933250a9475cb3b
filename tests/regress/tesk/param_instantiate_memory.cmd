# A check of the model an instantiation leaves in memory answers as the
# check of the model it writes, read afresh: the same warnings, engine,
# verdicts and traces, one after the other in the expected output. The
# parameters decide arrays, feed a definition and the sources of
# connections, and one is given to subcomponents by connections; none of
# them is a port of the instantiated model.
tesk_instantiate_parametric_arch -i param_constant.kyv -p "n = 2" -o out.kyv
tesk_check_refinement
reset
tesk_check_refinement -i out.kyv
reset
tesk_instantiate_parametric_arch -i param_chain.kyv -p "n = 2" -o out.kyv
tesk_check_refinement
reset
tesk_check_refinement -i out.kyv
quit
