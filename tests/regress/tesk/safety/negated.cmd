# An environment event over a negated environment failure: the model
# defines every event it names, the FT+ tree keeps the negation.
set on_failure_script_quits 1
tesk_compute_fault_tree -a bdd -i negated.kyv
!grep -c "system.s.pass-FAILURE_I :=" system.pass-FAILURE_O-model.smv
!grep "description=\"!system.s.pass-FAILURE_I\"" system.pass-FAILURE_O-ft.xml
quit
