# A leaf that squares its input (commands in square.in), verdicts known by
# construction: a square is never negative, the square of a non-zero
# integer is positive, but an input of 1 or -1 keeps it at 1 and a non-zero
# input keeps it from 0. ic3 proves and refutes these liveness contracts
# over the product, auto takes ic3 and gives the same verdicts, and bmc only
# bounds the proof.
