# Hybrid time at bmc_length 0: the cores are asked of the engine at the
# check's bound, so {c3} is proved a core of zeno as zeno itself was; the
# search for the cores leaves the bound as it was, so alone is proved too.
set bmc_length 0
tesk_check_validation_prop -i bound_zero_cores.kyv -u
quit
