# The monolithic check of timed_mixed_domains when the system file is new:
# the system fails to build, and no empty file is left behind for a later
# command to read as the system. The failure ends this script; the test of
# the file is read from the standard input after it.
tesk_check_composite_impl -i timed_mixed_domains_swapped.kyv -m timed_mixed_domains_map.txt -M -s fresh.smv -R
