set on_failure_script_quits 1
tesk_check_syntax -i ok.kyv -i ok.kyv
echo not reached
quit
