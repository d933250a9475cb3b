# c alone needs only inp -> outp of the relay; with -s the refinement of d,
# which shares the relay's contract, must hold too and keeps outp -> inp.
tesk_check_refinement -i shared.kyv
tesk_tighten_contract_refinement -C c
tesk_tighten_contract_refinement -C c -s
quit
