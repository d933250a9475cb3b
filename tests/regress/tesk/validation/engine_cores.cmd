# Hybrid time with -a bdd: each core is asked again of the check's engine,
# which proves both cores; the default engine would prove neither late one.
tesk_check_validation_prop -i engine_cores.kyv -u -a bdd
quit
