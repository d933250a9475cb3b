# A parameter whose values are negative can be given them: by -p, and by
# the assignments written beside each automatically instantiated model,
# which read back into the same instance. A value outside the parameter
# assumption is still refused by it.
# The commands come from the standard input (the .in file beside this one).
