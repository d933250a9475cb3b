# An index below the lower end of an array port in a connection.
set on_failure_script_quits 1
tesk_check_syntax -i array_index_connection.kyv
echo not reached
quit
