tesk_check_syntax -Q -i param.kyv
reset
set on_failure_script_quits 1
tesk_check_syntax -i param.kyv
echo not reached
quit
