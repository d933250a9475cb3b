# IC3 stops when the k of its k-liveness reaches bmc_length, where it ran
# without end, and the verdict is unknown. Under k-zeno the k of
# k-liveness stops there too, with the same verdicts.
set counter_examples 0
set bmc_length 3
tesk_check_validation_prop -i rising_ic3.kyv -a ic3
reset
tesk_check_validation_prop -i rising_ic3.kyv -a kzeno
quit
