set on_failure_script_quits 1
_recept_edit_uncontrollables -l
echo not reached
quit
