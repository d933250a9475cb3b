# Arrays of events from 1 and from -1, in hybrid time, answer as the scalar
# twin: wires holds, crossed does not, and free follows the unconnected
# a.i element.
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i ev_twin.kyv
reset
!sed 's/@0/1/g; s/@1/2/g; s/@2/3/g' ev.tpl > ev1.kyv
tesk_check_refinement -i ev1.kyv
reset
!sed 's/@0/-1/g; s/@1/0/g; s/@2/1/g' ev.tpl > evm1.kyv
tesk_check_refinement -i evm1.kyv
quit
