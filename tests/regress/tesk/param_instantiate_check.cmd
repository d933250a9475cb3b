# The commands come from the standard input (the .in file beside this one),
# so that a failing one does not end the script: the model an
# instantiation leaves in the state is checked without a reset, its
# compilation completed first, and the parametric check declares its
# subcomponents and port arrays once and finds the instance that does
# not refine (n = 2) not OK; a parameter still without a value fails as a fresh
# read of the parametric file does, and the next command reads its file
# afresh.
