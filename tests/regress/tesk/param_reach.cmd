# The commands come from the standard input (the .in file beside this
# one), so that every failing check runs. A connection over a subcomponent
# array whose elements past the widest array no allowed value reaches
# gives the verdicts of the instances (n = 2 only refines, as each
# instance's own check says); one that reaches past its array for an
# allowed value is refused at its line, naming the element and the values,
# and so is a fixed index outside the array some allowed value makes, as
# in the instance for that value. The same holds for a port array sized by
# the parameter (its own, or a subcomponent's: set by a connection, plain
# or ranged, or left to the assumptions; each instantiation refuses it at
# the same line), named by a connection or a contract (a ranged contract
# and its instances alike; a guarded one only where its guard holds), and
# for the elements that refine a contract.
