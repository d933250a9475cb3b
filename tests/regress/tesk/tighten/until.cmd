# The relay's inp U outp loses its left operand only: TRUE U outp is F outp,
# which the system's F y still needs (the plain TRUE would not refine it),
# as the check of the tightened file shows.
tesk_check_refinement -i until.kyv
tesk_tighten_contract_refinement -C c
reset
tesk_check_refinement -i until_tightened.kyv
quit
