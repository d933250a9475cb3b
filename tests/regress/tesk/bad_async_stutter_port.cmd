# The clash is reported at the line of the user's declaration.
set on_failure_script_quits 1
tesk_check_syntax -i bad_async_stutter_port.kyv
echo not reached
quit
