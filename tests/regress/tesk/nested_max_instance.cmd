# The written instance names each max, min and abs once, as the calls the
# reader reads back to the same formula (written as the reader's choices,
# twelve nested calls took a megabyte). Read back, it gets the verdicts
# explained in the fixture, from BDDs in discrete time and from IC3 in
# hybrid time. The connection's port is a word that the connection binds
# through a formula ("<->" of a word refused it).
tesk_instantiate_parametric_arch -i nested_max_instance.kyv -p "n = 1" -o -
reset
tesk_instantiate_parametric_arch -i nested_max_instance.kyv -p "n = 1" -o out.kyv
reset
set counter_examples 0
set tesk_discrete_time 1
tesk_check_refinement -i out.kyv -a bdd
reset
set counter_examples 0
tesk_check_refinement -i out.kyv -a ic3
quit
