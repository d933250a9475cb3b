# The commands come from the standard input (the .in file beside this one).
# -f xml without -o writes no XML file (least of all one named "-"): the
# model and the tables are written as with text; -o with another format
# warns and writes nothing there; -m and -x go together; a mapping file
# that cannot be opened is said so.
tesk_compute_fault_tree -i series.kyv -f xml
!test -e ./- && echo "a file named -"; ls system.pass-FAILURE_O-*
tesk_compute_fault_tree -f xml_no_text -o tree.xml
!test -e tree.xml || echo "no tree.xml"
tesk_compute_fault_tree -m relays.map
tesk_compute_fault_tree -x stuck.xml
tesk_compute_fault_tree -m nosuch.map -x stuck.xml
