# The commands come from the standard input (the .in file beside this
# one): a connection between a truth value and a number is a type error
# of the model, each at its own line (the check met the first one later,
# deep in an engine, with memory left behind), for the parametric
# refinement check too, which compiles the model only partially, and for
# a replicated connection of a parametric model or one whose index
# names a parameter.
