# A connection that gives a subcomponent a constant its type refuses
# leaves no configuration, whatever the free values are; with no value of
# its own above it to name, the constant itself is named, with the path to
# the instance it breaks. Two levels (param_collect_refused_constant:
# a0.p := 0 against A's p in 1..2, a1.p free) and three
# (param_collect_refused_constant_deep: a.b1.p := 3 against B's p in 1..2,
# below an A without parameters, f.p free), instantiated and checked.
# The constant is named as well where the levels above have values of
# their own, as it is refused whatever they are: the system's N in 1..2
# (param_collect_refused_constant_own: a0.p := 0, a1.p := N) and Mid's n
# in 1..2 below a system without parameters
# (param_collect_refused_constant_mid: x.a0.p := 0). The type named
# refuses the constant by its own assumptions: no "or of the types below
# it". Where the constant reaches the type for some values above only
# (param_collect_refused_constant_guard: a0 exists for N = 2), those values
# are what is refused and named (N = 2); N = 1 is the one configuration,
# and k holds.
# The commands come on the standard input
# (param_collect_refused_constant.in), so that a refused instantiation does
# not end the table.
