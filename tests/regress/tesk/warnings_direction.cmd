# The commands come from the standard input (the .in file beside this
# one), so that both checks run: each warning over a connection names the
# connection's line, also when a check's prerequisites repeat it over the
# normalised model.
