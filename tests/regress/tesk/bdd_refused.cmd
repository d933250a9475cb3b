# Hybrid time, the BDD engine on an integer predicate it cannot abstract:
# one that sits in the condition of a Boolean case (an element of a
# subcomponent array picked by an integer parameter, or a case written in
# a contract). The engine refuses the check, the command fails (each
# script is aborted) and leaves nothing behind: the next command on the
# same model answers with another engine. The parametric check and the
# plain one fail alike.
# The commands are on standard input (bdd_refused.in) so that they go on
# after each failure.
