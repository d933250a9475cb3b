tesk_print_proof_obligations -i chain_weak.kyv
set on_failure_script_quits 1
tesk_print_proof_obligations
echo not reached
quit
