# The commands come from the standard input (the .in file beside this
# one), so that every failing check runs: each error in the range of an
# element of a refined-by clause names the clause's line (12), not the line
# of a shared node of the normalised element (param_errors has the index
# of the element itself).
