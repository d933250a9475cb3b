# A port connected to a next value and read under next (next, rise, next
# of a term) reads its source two steps ahead: twice, rising and term hold,
# early (one step ahead) does not, and every engine agrees.
set counter_examples 0
tesk_check_refinement -i next_connection.kyv -a bdd
reset
tesk_check_refinement -i next_connection.kyv -a bmc -k 8
reset
tesk_check_refinement -i next_connection.kyv -a ic3
quit
