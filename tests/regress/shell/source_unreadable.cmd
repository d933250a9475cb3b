# A script that opens but fails to read (/proc/self/mem at its start gives
# an I/O error) fails the source command, as a missing script does; the
# session goes on. The commands come from the standard input (the .in file
# beside this one).
