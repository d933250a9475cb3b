set on_failure_script_quits 1
tesk_check_refinement -i relay.kyv -a bdd
echo not reached
quit
