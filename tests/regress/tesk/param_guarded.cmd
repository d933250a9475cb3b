set on_failure_script_quits 1
tesk_check_param_refinement -i param_guarded.kyv
reset
set on_failure_script_quits 1
tesk_check_param_refinement -i param_guarded.kyv -f xml -o guarded.xml
!cat guarded.xml
reset
set on_failure_script_quits 1
tesk_check_param_refinement -i param_guarded_upper.kyv
echo not reached
quit
