# A model whose integers are only counts of Booleans is arithmetic to IC3.
# Checked with arithmetic off, the sums were free to take any value: "most"
# came out NOT OK (or an internal error building its trace) and "two" could
# not be checked. IC3 proves "most" and "some" and refutes "two" with b.o
# false, as BMC does.
set tesk_discrete_time 1
tesk_check_refinement -i count_booleans_ic3.kyv -a ic3
reset
set tesk_discrete_time 1
tesk_check_refinement -i count_booleans_ic3.kyv -a bmc -k 3
quit
