# Four links in a chain: nothing can be weakened top-down nor
# strengthened bottom-up (see chain.kyv).
tesk_check_refinement -i chain.kyv
tesk_tighten_contract_refinement -C c
tesk_tighten_contract_refinement -C c -g s
quit
