# A case whose conditions all fail takes its last value under every
# engine: y_true fails, y_last and w_last hold (see the model).
set on_failure_script_quits 1
set counter_examples 0
tesk_check_refinement -i case_not_exhaustive_read.kyv
reset
set counter_examples 0
tesk_check_refinement -i case_not_exhaustive_read.kyv -a bmc -k 12
reset
set counter_examples 0
tesk_check_refinement -i case_not_exhaustive_read.kyv -a ic3
reset
set counter_examples 0
tesk_check_refinement -i case_not_exhaustive_read.kyv -a bdd
reset
set counter_examples 0
tesk_check_refinement -i case_not_exhaustive_read.kyv -a auto
quit
