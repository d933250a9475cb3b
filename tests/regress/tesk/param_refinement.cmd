set bmc_length 7
tesk_check_param_refinement -i param_chain.kyv
tesk_check_param_refinement
echo $bmc_length
reset
tesk_check_param_refinement -i param_chain.kyv -f xml -o chain.xml
!cat chain.xml
reset
tesk_check_param_refinement -i param_odd.kyv -a bmc -k 4 -f xml -o odd.xml
!cat odd.xml
echo $bmc_length
quit
