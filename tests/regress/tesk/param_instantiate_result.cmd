# A stored refinement result is the verdict on the model it was checked on.
# After an instantiation replaces the model, the next check checks the
# instance, as a fresh check of the written instance after reset does,
# instead of reprinting the verdict on leaf.kyv.
tesk_check_refinement -i leaf.kyv
tesk_instantiate_parametric_arch -i param_chain.kyv -p "n = 2" -o out.kyv
tesk_check_refinement
reset
tesk_check_refinement -i out.kyv
quit
