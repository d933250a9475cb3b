# An exclusive or in hybrid time: its operands are translated like those of
# the other connectives (then a discrete step, a derivative a flow, an
# integer predicate a Boolean one for the BDD engine), so every engine
# proves what the plain formulas prove.
tesk_check_refinement -i xor.kyv
reset
tesk_check_refinement -i xor.kyv -a ic3
reset
tesk_check_refinement -i xor.kyv -a bmc
reset
tesk_check_refinement -i xor.kyv -a auto
reset
tesk_check_refinement -i xor.kyv -a bdd
reset
tesk_check_refinement -i xor_der.kyv
reset
tesk_check_refinement -i xor_der.kyv -a bmc
reset
tesk_check_refinement -i xor_int.kyv -a bdd
quit
