# A summary prints the verdicts only: with -u too, no cores are computed,
# and the result document holds each unsatisfiable answer's empty list.
tesk_check_validation_prop -i engine_cores.kyv -u -s -a bdd -f xml
quit
