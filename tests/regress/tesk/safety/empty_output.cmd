# An empty output file name names no file: the commands refuse it as they
# refuse any output file that cannot be written, before any analysis runs,
# and the session goes on. The commands come from the standard input (the
# .in file beside this one).
