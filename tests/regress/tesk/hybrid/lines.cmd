# Errors found after a file is read name the line of the construct at
# fault, not the line the scanner stopped at (each file goes on past its
# bad line): an undefined name in a flow, the non-linear flow of two, a
# flow the engine cannot handle precisely, a Boolean invariant whose case
# yields numbers (which the convexity check also walked into and crashed
# on), a variable assigned twice, a mistyped assignment and one of a name
# undefined where it is used (each at the line of its ":="), a word of
# width 0 (not at the line of the shared number 0), an enumeration that
# repeats a value, and a definition over an undefined name, in hybrid and
# in discrete time. The commands come from the standard input, so that
# each failure leaves the next command to run.
