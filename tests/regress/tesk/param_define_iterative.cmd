# A DEFINE whose body holds an iterative operator (count, big_or, big_and):
# the instantiation expands it as it expands contracts and connections, so
# that the instance type-checks and reads back; the parametric refinement
# check expands the system's, giving the answers of the twin with the
# DEFINE written out (OK for n = 1, NOT OK for n = 2, as the instances),
# and refuses a subcomponent's, which it cannot bind in the parent, where
# it used to stop the program. The commands come from the standard input,
# so that each failure leaves the next command to run.
