# A function parameter with an event argument or result is refused at its
# declaration's line; the compiler knew no event type there and stopped the
# program with an internal error. The commands come from the standard
# input, so that both answers are printed.
