# An asynchronous parent stutters its subcontracts; the tightening guards
# the subcontract's own formulas and stutters them afterwards, so the
# results read without the stutter variable and keep "then": the
# guarantee loses its second conjunct, and each strengthened assumption
# implies inp | then inp. The tightened file (the top-down guarantee with
# the second bottom-up assumption) still refines.
tesk_check_refinement -i async.kyv
tesk_tighten_contract_refinement -C c
tesk_tighten_contract_refinement -C c -g s
reset
tesk_check_refinement -i async_tightened.kyv
quit
