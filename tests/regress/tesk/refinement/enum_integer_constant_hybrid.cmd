# In hybrid time the BDD engine abstracts the integer comparisons by
# predicates, which it enumerated through the SMT encoder: the ill-typed
# obligation stopped it there with an internal error. It reports the type
# error as the default engine does, and the session goes on.
