# An array of continuous ports is refused in timed time as a continuous port
# is, before anything is written: the timed writer has no continuous type.
# The commands come from the standard input, so that the failure leaves the
# next command to run.
