# The commands come from the standard input (the .in file beside this
# one), so that both refusals run: the parametric check and the
# instantiation name the line of the operator whose range a port bounds.
