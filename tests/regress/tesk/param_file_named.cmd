# The scanner's errors in an assignments file name that file (with its
# line), not the model named on tesk's command line nor standard input.
# The commands come from the standard input, so that each failure leaves
# the next command to run.
