# The composite check through one contract (-C) reads each leaf refining
# it as the implementation check does: an old-format leaf gives the leaf's
# verdict (Gate's off leaf meets always (o -> i) by construction), and a
# current-format file under the old option is refused with the advice the
# other commands give (it was refused by a name of the placed instance,
# "Gate_inst.i" undefined, in "file stdin"), as is the old-format file
# without the option, now named in the message. The commands come from the
# standard input, so that each refusal leaves the next command to run.
