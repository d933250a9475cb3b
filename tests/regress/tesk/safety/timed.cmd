# Fault trees are computed in discrete time only: timed time is refused
# before the specification is read.
set on_failure_script_quits 1
tesk_compute_fault_tree -i series.kyv
echo not reached
quit
