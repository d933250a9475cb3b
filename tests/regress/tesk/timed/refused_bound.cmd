# A bounded operator whose range neither starts at 0 nor is unbounded above
# has no untimed form: the refinement and the consistency checks fail with
# the operator named and give no verdict. The commands come from the
# standard input, so that each failure leaves the next command to run.
