# The fault tree as XML only: no model and no tables are written.
tesk_compute_fault_tree -a bmc -i redundant.kyv -f xml -o tree.xml
!test -e system.pass-FAILURE_O-model.smv -o -e system.pass-FAILURE_O-gates.txt || echo "no model, no tables"
!grep -c "<gate" tree.xml
quit
