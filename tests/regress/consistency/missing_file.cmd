set on_failure_script_quits 1
tesk_check_consistency -i nosuch.kyv
echo not reached
quit
