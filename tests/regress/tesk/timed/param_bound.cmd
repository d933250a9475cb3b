# A time bound over a parameter: each instantiated model reads back and
# decides as the chain's length says (2 * n <= n + 2).
set bmc_length 30
tesk_instantiate_parametric_arch -i param_bound.kyv -p "n = 2" -o two.kyv
reset
tesk_check_refinement -i two.kyv -s
reset
tesk_instantiate_parametric_arch -i param_bound.kyv -p "n = 3" -o three.kyv
reset
tesk_check_refinement -i three.kyv -s
quit
