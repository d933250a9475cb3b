# k-zeno cannot take the integer ports of a hybrid model (its IC3 mixes no
# integers with the reals of time); bmc bounds them.
set on_failure_script_quits 1
tesk_check_refinement -i int_ok.kyv -a bmc
reset
tesk_check_refinement -i int_ok.kyv
echo not reached
quit
