# The commands come from the standard input (the .in file beside this
# one), so that every failing check runs: each error in the range of an
# element of a refined-by clause names the clause's line (12), not the line
# of a shared node of the normalised element (param_errors has the index
# of the element itself).
# The last rows are plain elements of a subcomponent array whose index is
# not a name in scope, below 0, or computed: each is refused at the
# clause's line (13) by the syntax check, not left to the flattening.
# A ranged element's index computed from its variable is folded to the
# instance it picks; one that then falls outside the array or still names
# a port is refused the same way.
