# A finite-state model in discrete time whose contracts hold a real
# constant: the constant has no Boolean encoding, so the default engine
# (which took BDDs for a finite-state model), the BDD engine and bounded
# model checking over SAT stopped on it with an internal error. The SMT
# engines answer instead, the BDD engine warning first, and the
# consistency check and the cross-level check go the same way.
