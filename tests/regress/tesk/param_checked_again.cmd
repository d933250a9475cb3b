# A contract checked again replaces its bounded verdicts in the stored
# result, and the summary speaks of the new ones only.
tesk_check_param_refinement -i param_checked_again.kyv -a bmc -k 1
echo "== the contract again, unbounded"
tesk_check_param_refinement -C pass
echo "== the stored result"
tesk_check_param_refinement
quit
