# In hybrid time a leaf implemented in zemo is compiled, checked against
# its component and embedded with its input as a formal parameter; a file
# that does not read, does not type-check or lacks a port fails the
# command (the commands are read from standard input).
# A single leaf's check reads its zemo implementation, checks it against the
# component and verifies its contract: a guarantee over next states holds
# only in discrete steps, so the first elapse of time violates it.
# Under an asynchronous composition the embedded zemo leaf stutters.
