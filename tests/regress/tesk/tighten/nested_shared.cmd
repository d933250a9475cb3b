# Forty nested max and min repeat their operands: the tightening walks each
# shared node of an obligation once, where following every path never
# ended. "holds" holds as written and the specification written for its
# first solution refines it; "fails" fails as it stands (a = 1, b = 0),
# which neither way's changes can mend, so neither finds a solution.
tesk_tighten_contract_refinement -i nested_shared.kyv -C holds -o holds_top_down
tesk_tighten_contract_refinement -C fails
tesk_tighten_contract_refinement -C fails -g s
reset
tesk_check_refinement -i holds_top_down1.kyv -C holds
quit
