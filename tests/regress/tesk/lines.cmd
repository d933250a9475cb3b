# Errors found after a contract file is read name the line of the
# construct at fault, not the line of an equal shared node made before
# nor the line the model scanner stopped at: a definition over a name
# undefined in its component (a port of another one), a definition whose
# operands are mistyped, the same mistyped definition after an equal
# well-typed one of another component, a case whose branches differ in
# type, an enumeration that repeats a value, a word of width 0, and a port
# named like a value of its own enumeration. The commands come from the
# standard input, so that each failure leaves the next command to run.
