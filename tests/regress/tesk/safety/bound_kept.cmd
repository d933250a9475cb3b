# The commands come from the standard input (the .in file beside this one):
# -k bounds the fault tree's own checks, and the user's bmc_length is the
# default of the later commands again, also after a run that fails.
set bmc_length 7
tesk_compute_fault_tree -a bmc -k 3 -i series.kyv
echo $bmc_length
tesk_compute_fault_tree -a bmc -k 2 -C nope
echo $bmc_length
