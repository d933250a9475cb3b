# The commands come from the standard input (the .in file beside this
# one). A refinement header under a guard of its own refines the
# instances both its guard and its contract's admit: under a narrower
# guard the parametric check and the instance leave each[2], which fails,
# unrefined; under a guard written otherwise they check it and find it
# failing, as under the contract's own guard. A header over another range
# is refused by both commands, and so is a second header of one contract;
# one naming its index otherwise is checked as the contract's.
