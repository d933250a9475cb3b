# The event of a delay must be Boolean: the check stops at the pattern's
# type error (commands on standard input).
