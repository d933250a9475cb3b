# Errors found after a file is read name the line of the construct at
# fault, not the line the scanner stopped at (each file goes on past its
# bad line): an undefined name in a flow, the non-linear flow of two, a
# flow the engine cannot handle precisely, a Boolean invariant whose case
# yields numbers (which the convexity check also walked into and crashed
# on), an assignment made twice, a mistyped assignment and one of an
# undefined name (each checked at the line of its ":="), and a definition
# over an undefined name, in hybrid and in discrete time. The commands come from the standard input, so that each failure
# leaves the next command to run.
