# -2147483648, which the writers print for the int minimum, reads back as
# that integer: in a type, in formulas (the check holds only if both
# literals are the minimum) and in the instance the automatic
# instantiation writes; the same digits without the minus are out of
# range. A counterexample whose value is the minimum reads its value back;
# one below the int range cannot be shown: the check says so, reports its
# verdict without a trace and goes on. The commands come from the standard
# input, so that each refusal leaves the next command to run.
