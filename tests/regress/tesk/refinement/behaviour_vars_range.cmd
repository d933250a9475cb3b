# The commands come from the standard input (the .in file beside this one):
# an element outside an array behaviour variable's bounds is refused before
# any check.
