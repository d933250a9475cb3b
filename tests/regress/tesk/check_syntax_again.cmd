# Success, then refused until reset.
tesk_check_syntax -i ok.kyv
reset
tesk_check_syntax -i leaf.kyv
set on_failure_script_quits 1
tesk_check_syntax -i leaf.kyv
echo not reached
quit
