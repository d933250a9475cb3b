# When the SMT IC3 engine fails under k-zeno, the implementation and the
# refinement checks say why: the engine's own message went to the output
# they silence, and the errors ended at "could not check" before. (The
# commands are read from kzeno_engine_reason.in, so that each runs.)
