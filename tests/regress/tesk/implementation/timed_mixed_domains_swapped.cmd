# The refusal of timed_mixed_domains, the other leaf read first, when the
# system is only written: no file is left behind.
set on_failure_script_quits 1
tesk_print_system_implementation -i timed_mixed_domains_swapped.kyv -m timed_mixed_domains_map.txt -o mixed.smv
echo not reached
quit
