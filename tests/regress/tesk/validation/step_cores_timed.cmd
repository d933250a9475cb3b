# Timed time: a core the discrete region proposes is printed only when it
# has no run here. zeno is inconsistent through c3 alone, which the
# discrete region cannot see, and its discrete core {c1, c2} is consistent
# here (steps): no core is printed. both keeps its core {c4, c5}.
tesk_check_validation_prop -i step_cores.kyv -u
quit
