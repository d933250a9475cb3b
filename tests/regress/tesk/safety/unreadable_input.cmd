# Inputs that open but fail to read (reading /proc/self/mem at its start
# fails with an I/O error) are read errors of the command that reads them,
# for the kyv reader and for the SMV reader alike: each command fails and
# the session goes on. The commands come from the standard input (the .in
# file beside this one).
