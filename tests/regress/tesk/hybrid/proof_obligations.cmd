# In hybrid time the obligations are written as HRELTL models.
set on_failure_script_quits 1
tesk_print_proof_obligations -i chain_weak.kyv
!cat chain_weak.kyv_system_c_i.hreltl
!cat chain_weak.kyv_system_c_e_r.k.hreltl
quit
