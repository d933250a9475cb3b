set on_failure_script_quits 1
tesk_check_syntax -i sync_async.kyv
echo not reached
quit
