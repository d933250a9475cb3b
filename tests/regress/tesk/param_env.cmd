# Environment regions of parametric refinements, each known by
# construction (see the comments of the three specifications): an element
# that the parameter values do not create has no environment to fail; the
# instances of a ranged element are judged one at a time, each with the
# guarantees of the others over the whole range as written; an indexed
# contract's environment is judged under its own assumption. The instance
# n = 3 of the chains must fail at r[1] and r[2] as the region says.
set counter_examples 0
tesk_check_param_refinement -i param_env_guarded.kyv
reset
tesk_check_param_refinement -i param_env_ranged.kyv
reset
tesk_check_param_refinement -i param_env_indexed.kyv
reset
tesk_instantiate_parametric_arch -i param_env_ranged.kyv -p "n = 3" -o three.kyv
reset
tesk_check_refinement -i three.kyv
quit
