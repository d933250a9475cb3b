# A finite-state implementation checked in discrete time against contracts
# holding a real constant: the constant has no Boolean encoding, so the
# default engine (BDDs over a finite-state machine), the BDD engine and
# bounded model checking over SAT stopped on it with an internal error.
# The machine is now built for the SMT engines: IC3 answers for the default
# and, after a warning, for the BDD engine; bounded model checking runs
# over SMT.
