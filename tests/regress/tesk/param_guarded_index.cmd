# The commands come from the standard input (the .in file beside this
# one). The parametric check and the check of each instance agree on the
# contracts whose guard names their index: the same instances are checked
# and the same ones fail.
