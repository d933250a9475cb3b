# A variable index outside an array reads the last element under every
# engine: z_below and y_below fail, the others hold (see the models); the
# same at an integer port, where z_below and w_above fail.
set on_failure_script_quits 1
set counter_examples 0
tesk_check_refinement -i array_index_outside_read.kyv
reset
set counter_examples 0
tesk_check_refinement -i array_index_outside_read.kyv -a bmc -k 12
reset
set counter_examples 0
tesk_check_refinement -i array_index_outside_read.kyv -a ic3
reset
set counter_examples 0
tesk_check_refinement -i array_index_outside_read.kyv -a bdd
reset
set counter_examples 0
tesk_check_refinement -i array_index_outside_read.kyv -a auto
reset
set counter_examples 0
tesk_check_refinement -i array_index_outside_read_int.kyv
reset
set counter_examples 0
tesk_check_refinement -i array_index_outside_read_int.kyv -a bmc -k 12
reset
set counter_examples 0
tesk_check_refinement -i array_index_outside_read_int.kyv -a ic3
quit
