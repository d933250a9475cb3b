# In hybrid time the leaves' implementations are read as zemo: one that
# opens but fails to read (/proc/self/mem at its start) is a read error of
# the command, and the session goes on. The commands come from the
# standard input (the .in file beside this one).
