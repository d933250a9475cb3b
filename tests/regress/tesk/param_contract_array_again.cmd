# The stored result of a contract array shows the verdict of each element
# that refines it, as the check printed it: the check renames the array's
# index and the model read again for the stored result does not (the
# environment verdict of r[j].c once went missing there).
tesk_check_param_refinement -i split_contract_array.kyv
echo "== again"
tesk_check_param_refinement -i split_contract_array.kyv
reset
echo "== after reset"
tesk_check_param_refinement -i split_contract_array.kyv
quit
