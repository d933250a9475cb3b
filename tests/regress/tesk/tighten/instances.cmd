# Two instances of one type refine c, and each needs a different part of
# the type's contract: a (en TRUE) the en part, b (en FALSE) the other. The
# type can take only one tightened formula, so it keeps what every
# instance needs: top-down the conjunction of the instances' weakened
# guarantees, bottom-up the disjunction of their strengthened assumptions
# (G en alone, a's choice, would leave b's environment unmet). The checks
# of the two tightened files (the first solution of each direction,
# written back) show the refinement still holds.
tesk_check_refinement -i instances.kyv
tesk_tighten_contract_refinement -C c
tesk_tighten_contract_refinement -C c -g s
reset
tesk_check_refinement -i instances_top_down.kyv
reset
tesk_check_refinement -i instances_bottom_up.kyv
quit
