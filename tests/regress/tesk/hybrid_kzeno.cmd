set on_failure_script_quits 1
tesk_check_refinement -a kzeno
echo not reached
quit
