set on_failure_script_quits 1
tesk_instantiate_parametric_arch -i param_reversed.kyv -p "n = 2" -o out.kyv
reset
set on_failure_script_quits 1
set tesk_make_warnings_errors 1
tesk_instantiate_parametric_arch -i param_reversed.kyv -p "n = 2" -o strict.kyv
echo not reached
quit
