# In discrete time an interval of a bounded operator must be 0 <= low <=
# high: an empty, reversed or negative one is a type error of every
# contract that has it, whatever the engine, and no verdict is given (F
# over no step used to read as its operand and the refinement held). The
# commands come from the standard input, so that each failure leaves the
# next command to run.
