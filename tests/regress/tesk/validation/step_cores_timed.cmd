# Timed time: the engine of the check decides the cores the discrete
# region proposes. zeno is inconsistent through c3 alone (time cannot
# pass), which the discrete region cannot see: its discrete core {c1, c2}
# is consistent here (steps) and is left out, and the core {c3} is shrunk
# from all the properties. both keeps its core {c4, c5}, and the engine
# finds its other core, {c3}, among the sets the cores found leave.
tesk_check_validation_prop -i step_cores.kyv -u
quit
