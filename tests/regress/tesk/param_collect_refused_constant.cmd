# A connection that gives a subcomponent a constant its type refuses
# leaves no configuration, whatever the free values are; with no value of
# its own above it to name, the constant itself is named, with the path to
# the instance it breaks. Two levels (param_collect_refused_constant:
# a0.p := 0 against A's p in 1..2, a1.p free) and three
# (param_collect_refused_constant_deep: a.b1.p := 3 against B's p in 1..2,
# below an A without parameters, f.p free), instantiated and checked.
# The commands come on the standard input
# (param_collect_refused_constant.in), so that a refused instantiation does
# not end the table.
