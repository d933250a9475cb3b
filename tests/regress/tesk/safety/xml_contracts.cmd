# The commands come from the standard input (the .in file beside this one).
# One XML file holds the tree of one contract: with two system contracts and
# no -C the command is refused before any analysis (each tree would replace
# the one before it), and the next command still runs; with -C the file
# holds that contract's tree.
tesk_compute_fault_tree -i two_contracts.kyv -f xml -o tree.xml
!test -e tree.xml || echo "no tree.xml"
tesk_compute_fault_tree -C copy -f xml -o tree.xml
!grep "description=" tree.xml
quit
