# Leaves whose powers have constant exponents past 4096 in absolute value
# (written, or the value of a module's parameter) are refused at their
# line when the model is type-checked, in an SMV and in a zemo model, as a
# contract's are; those at 4096 are accepted (the leaf is adder_int.smv
# with definitions the check does not use, so the verdict is that one's).
# The commands come from the standard input, so that each failure leaves
# the next command to run.
