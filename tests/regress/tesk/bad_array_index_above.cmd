# An index past the upper end of an array port in a contract.
set on_failure_script_quits 1
tesk_check_syntax -i array_index_above.kyv
echo not reached
quit
