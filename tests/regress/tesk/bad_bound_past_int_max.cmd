set on_failure_script_quits 1
tesk_instantiate_parametric_arch -i bound_past_int_max.kyv -p "n = 1" -o out.kyv
echo not reached
quit
