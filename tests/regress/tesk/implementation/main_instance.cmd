# Leaves whose symbols have the types of the component's ports but are of
# the wrong kind: the error names the kind each must be, not two equal
# types as a difference. A main module without the instance of the
# component's module is refused for that alone. The commands come from
# the standard input, so that each failure leaves the next command to run.
