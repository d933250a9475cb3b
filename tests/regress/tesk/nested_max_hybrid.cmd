# Refinement over forty nested max and min in connections, in hybrid time,
# answers in seconds: the discretizer names each predicate by its printed
# text, which wrote each max and min as a choice naming its operands twice,
# and the rewriting of event clocks and the search for derivatives walked
# every path (twenty deep took 20 s optimised, each level doubling it;
# forty did not end). The verdicts are explained in the fixture.
set counter_examples 0
tesk_check_refinement -i nested_max_hybrid.kyv
reset
set counter_examples 0
set bmc_length 5
tesk_check_refinement -i nested_max_hybrid.kyv -a bmc
quit
