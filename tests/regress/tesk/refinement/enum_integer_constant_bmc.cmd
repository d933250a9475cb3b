# Bounded model checking over SMT (the integer ports keep SAT out) met
# the ill-typed obligation in its encoder and stopped with an internal
# error; it reports the type error as the SAT encoding does, and the
# session goes on.
