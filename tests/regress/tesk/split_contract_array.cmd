# The split copy of a contract array reads back and checks as the original:
# both parts of hop[1] fail (r[1] gives neither y[0] nor y[1] = x), both
# parts of hop[0] hold.
set counter_examples 0
_tesk_split_contracts -i split_contract_array.kyv
!grep "REFINEDBY" tmp.kyv
reset
tesk_check_refinement -i tmp.kyv
reset
tesk_check_refinement -i split_contract_array.kyv
quit
