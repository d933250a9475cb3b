# The commands come from the standard input (the .in file beside this
# one). A refinement header under another guard than its contract's is
# refused by the parametric check and the instantiation alike; one naming
# its index otherwise is checked as the contract's, and fails for the same
# instances as the check of each instance.
