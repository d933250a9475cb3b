# A PSL property of an implementation is type-checked with every value of
# its replicators: a range ending at the largest int is read, a range past
# the number of values a range type may have is refused at the property's
# line, and so is a value set whose ranges together go past it, and
# replicators nested to more instances than that. The
# commands come from the standard input, so that each failure leaves the
# next command to run.
