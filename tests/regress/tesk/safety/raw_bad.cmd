# A raw section that does not parse is parsed from a temporary file: the
# parser's message names the section's place in the library, not that file.
set on_failure_script_quits 1
tesk_compute_fault_tree -i series.kyv -m relays.map -x stuck_raw_bad.xml
quit
