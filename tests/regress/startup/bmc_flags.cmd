echo $bmc_mode $bmc_length
quit
