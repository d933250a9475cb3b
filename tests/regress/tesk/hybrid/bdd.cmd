set on_failure_script_quits 1
tesk_check_refinement -i chain_ok.kyv -a bdd
echo not reached
quit
