# A system implementation that fails once its output file is open (a leaf
# file that does not parse or is missing) removes the file it created, so
# that no empty system is left to read; a file that was there before is
# not removed. The commands come from the standard input, so that each
# failure leaves the next command to run.
