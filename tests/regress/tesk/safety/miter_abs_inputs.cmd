# The modular abstraction of a top component that names its inputs beyond
# the connections. The miter feeds both copies the same inputs, so their
# agreement reads TRUE wherever the component names them, and the written
# miter reads back. Its verdicts follow by hand: a.inp is TRUE and each
# relay's contract passes agreement on, so y holds; pass (G y) and echo
# (G (y -> TRUE)) are refined, inverts (G (y <-> FALSE)) is not, and seen
# (G y given G y) is possible.
_tesk_generate_miter -a mod_abs -i miter_abs_inputs.kyv -m miter_abs_inputs.map -o abs_inputs.kyv
!cat abs_inputs.kyv
reset
go_tesk -i abs_inputs.kyv
tesk_check_refinement -s
tesk_check_validation_prop -s
quit
