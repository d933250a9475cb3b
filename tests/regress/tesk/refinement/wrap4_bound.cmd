# The bound of a bounded check: -k when given, else bmc_length, used exactly.
# The unbounded engines give the answer the bound reaches.
set on_failure_script_quits 1
echo "== bmc_length 4"
set bmc_length 4
tesk_check_refinement -i wrap4.kyv -a bmc -s
reset
echo "== -k 3 over bmc_length 4"
tesk_check_refinement -i wrap4.kyv -a bmc -k 3 -s
reset
echo "== bmc_length 3"
set bmc_length 3
tesk_check_refinement -i wrap4.kyv -a bmc -s
reset
echo "== -k 4 over bmc_length 3"
tesk_check_refinement -i wrap4.kyv -a bmc -k 4 -s
reset
echo "== bdd"
tesk_check_refinement -i wrap4.kyv -a bdd -s
reset
echo "== ic3 with a bound below the run"
tesk_check_refinement -i wrap4.kyv -a ic3 -k 3 -s
quit
