# When the SMT IC3 engine fails under k-zeno, the implementation and the
# refinement checks say why: the engine's own message went to the output
# they silence, and the errors ended at "could not check" before. So do the
# implementation checks in timed time (on the untimed model) and in hybrid
# time (through the HRELTL wrapper), whose errors ended at the domain or
# the engine's name. (The commands are read from kzeno_engine_reason.in, so
# that each runs.)
