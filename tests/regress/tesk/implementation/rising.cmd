# A violation that no counterexample ending in a loop shows (rising.smv
# never repeats a state): IC3, which auto takes for an integer model,
# cannot settle it, and the BMC search run after it within the same bound
# finds it from five steps on, as bmc does.
set counter_examples 0
tesk_check_implementation -i rising.kyv -I rising.smv -c Count
tesk_check_implementation -I rising.smv -c Count -a ic3 -k 4
tesk_check_implementation -I rising.smv -c Count -a ic3 -k 5
quit
