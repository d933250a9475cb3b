# A model whose integers are only counts of Booleans is arithmetic to IC3
# (it was checked with arithmetic off and failed building the trace). IC3
# refutes "two" with b.o false where BMC does, and proves "some".
set tesk_discrete_time 1
tesk_check_refinement -i count_booleans_ic3.kyv -a ic3
reset
set tesk_discrete_time 1
tesk_check_refinement -i count_booleans_ic3.kyv -a bmc -k 3
quit
