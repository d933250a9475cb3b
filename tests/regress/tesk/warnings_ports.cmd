# Unconnected ports are listed; the check passes unless warnings are errors.
tesk_check_syntax -i unconnected.kyv
reset
set tesk_make_warnings_errors 1
set on_failure_script_quits 1
tesk_check_syntax -i unconnected.kyv
echo not reached
quit
