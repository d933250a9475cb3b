# In timed time the obligations are written as timed SMV models; each
# urgent disjunct is a section of its own, which the reader takes back.
set on_failure_script_quits 1
tesk_print_proof_obligations -i proof_obligations_async.kyv
!cat proof_obligations_async.kyv_system_bounded_i.smv
quit
