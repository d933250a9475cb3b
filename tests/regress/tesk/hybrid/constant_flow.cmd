# A flow conjunct whose normal form is a constant (no derivative survives
# the rewriting) used to crash the discretisation. A TRUE one leaves the
# tank as it was (it still rises past 5); a FALSE one, or a rate divided by
# zero, lets no time elapse, so no non-Zeno run violates anything. The
# commands come from the standard input, so that each one runs even when
# an earlier one fails.
