# Reading a model refuses the discrete-time and timed options set together.
# Set together after a discrete-time read, they refuse, with the same
# error, every command that would use the model or its stored result
# (discrete time, which the options give first, is still the domain the
# model was built over); with tesk_timed unset again the stored result is
# reprinted. The commands come from the standard input, so that each failure
# leaves the next command to run.
