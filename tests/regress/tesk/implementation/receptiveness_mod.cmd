# Both leaves answer only some integers (even ones, multiples of 3), which
# the total machine states as a divisibility (mod over integers): both are
# not receptive, an answer the engines must reach, not an error.
# (The commands are read from receptiveness_mod.in, so that each runs.)
