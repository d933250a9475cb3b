# The composite check through one contract (-C) judges the algorithm asked
# for on the machine of each leaf it reads, as the check of every leaf
# does: the BDD engine is refused on a leaf with a real variable (-C
# failed inside the BDD engine), and the next command still answers. The
# commands come from the standard input, so that each refusal leaves the
# next command to run.
