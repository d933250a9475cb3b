# The instantiations read and compile the kyv model whatever model the
# session has built, and their warnings say so: a given -i is read, not
# ignored, and without -i the standard input (here a parametric chain) is.
tesk_check_refinement -i leaf.kyv
tesk_get_required_arch_params -i param_chain.kyv -o -
tesk_instantiate_automatically_arch -i param_chain.kyv -p "n = 2" -b 2
tesk_instantiate_parametric_arch -p "n = 3" -o -
quit
