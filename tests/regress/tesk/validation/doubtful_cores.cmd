# Hybrid time. At bound 5 the engine proves {c0, c1} a core but cannot
# prove c1 one alone: the core is shown with a note that it may not be
# minimal, and the output says that a core ({c1}) may be missing. At
# bound 10 the core is {c1}, without notes.
set bmc_length 5
tesk_check_validation_prop -i doubtful_cores.kyv -P short -u
set bmc_length 10
tesk_check_validation_prop -P long -u
quit
