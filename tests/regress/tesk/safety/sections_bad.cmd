# Sections that do not parse are parsed from their text: the parser's
# messages name each section's place in the library, not a line of an
# invented command line.
set on_failure_script_quits 1
tesk_compute_fault_tree -i series.kyv -m relays.map -x stuck_sections_bad.xml
quit
