# Each obligation reads its own copy of the variables: a define must read
# that copy too, not the variables it was declared over. The specification
# written for the first solution of each way still refines every contract.
tesk_tighten_contract_refinement -i defines.kyv -C c -o c_top_down
tesk_tighten_contract_refinement -C c -g s -o c_bottom_up
tesk_tighten_contract_refinement -C d -o d_top_down
tesk_tighten_contract_refinement -C d -g s -o d_bottom_up
tesk_tighten_contract_refinement -C e -o e_top_down
tesk_tighten_contract_refinement -C e -g s -o e_bottom_up
reset
tesk_check_refinement -i c_top_down1.kyv
reset
tesk_check_refinement -i c_bottom_up1.kyv
reset
tesk_check_refinement -i d_top_down1.kyv
reset
tesk_check_refinement -i d_bottom_up1.kyv
reset
tesk_check_refinement -i e_top_down1.kyv
reset
tesk_check_refinement -i e_bottom_up1.kyv
quit
