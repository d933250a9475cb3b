# Refused before any engine, the BDD engine among them, reads the formula.
tesk_check_validation_prop -i possibility_next_event.kyv -a bdd
quit
