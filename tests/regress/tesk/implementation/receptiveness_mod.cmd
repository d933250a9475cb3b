# Both leaves answer only some integers (even ones, multiples of 3), which
# the total machine states with mod: the SMT engines refuse to encode it, and
# the check must end as an error, not as a pass within the bound.
# (The commands are read from receptiveness_mod.in, so that each runs.)
