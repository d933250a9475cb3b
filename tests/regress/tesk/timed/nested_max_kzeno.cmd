# Refinement in timed time over forty nested max and min, by the default
# engine: the consistency checks' IC3 answers at once. Its clauses over an
# absolute value of a max named an atom that no formula defined (the
# asserted forms lift the choice out of the sign test and the negation), so
# a blocked cube bound nothing and the same predecessor came back again
# and again (past a minute optimised). The refinement holds by construction.
tesk_check_refinement -i nested_max_kzeno.kyv -s
quit
