# Forty nested max and min in a guarantee and an assumption: the tightened
# formulas are simplified before they are printed, which rebuilds each
# choice as a case, and printed as case blocks each level doubled the text
# (bottom-up never ended). They print as the calls; the specification
# written for the bottom-up solution reads back and refines.
tesk_tighten_contract_refinement -i nested_guarantee.kyv -C k -g s -o bottom_up
tesk_tighten_contract_refinement -C k
reset
tesk_check_refinement -i bottom_up1.kyv
quit
