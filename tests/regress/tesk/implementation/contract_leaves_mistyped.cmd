# The composite check through one contract (-C) reads the leaves that
# refine it as the leaf checks do, and so refuses an implementation whose
# port has another type than the component's, as the check of every leaf
# does (it gave the mistyped implementation a verdict). The commands come
# from the standard input, so that the first refusal leaves the second
# command to run.
