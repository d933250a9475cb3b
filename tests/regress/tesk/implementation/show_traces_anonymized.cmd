# A trace printed with obfuscated names names nothing of the user's: the
# line naming the trace's component is left out, the check's kind stays.
# Printed plainly, the trace keeps both lines.
set on_failure_script_quits 1
tesk_check_implementation -i relay.kyv -I bad.smv -c Relay -f xml_no_text -o check.xml
tesk_show_traces -A -o anonymized.txt 1
tesk_show_traces -o plain.txt 1
!grep -c -w -e Relay -e Relay_inst -e i -e o anonymized.txt || true
!grep "^Trace Component\|^Check performed" anonymized.txt plain.txt
quit
