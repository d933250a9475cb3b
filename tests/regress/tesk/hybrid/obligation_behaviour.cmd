# A hybrid obligation over a refinement's own variable declares it and
# holds its initial value and its transitions, which constrain the
# discrete steps only: time may pass while n keeps its value.
set on_failure_script_quits 1
tesk_print_proof_obligations -i obligation_behaviour.kyv
!cat obligation_behaviour.kyv_system_slow_i.hreltl
quit
