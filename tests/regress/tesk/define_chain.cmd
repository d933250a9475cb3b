# A chain of sixty defines, each naming the previous one twice, is checked
# and instantiated in a moment: the walks of the checks and of the
# parameter substitution read each define's body once, where they used to
# read it once per path through the chain (twenty defines took 18 s). The
# fixture is well formed by construction, so both commands succeed.
tesk_instantiate_parametric_arch -i define_chain.kyv -p "m = 1" -o define_chain_one.kyv
reset
tesk_check_syntax -i define_chain_one.kyv
quit
