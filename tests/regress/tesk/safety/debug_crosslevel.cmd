# A refinement checked with -w over the whole architecture fails in
# instances of a subcomponent with traces over the system's names, noted
# for the subcomponent. Debugging them read the subcomponent's formulas in
# the architecture: in hybrid time it stopped on the system's ports, which
# the subcomponent does not declare, and in discrete time on an undefined
# name. Each formula is now read in the instance the trace was produced in.
# By construction of each counterexample (z = a in Mid): strict's
# assumption holds and its guarantee fails; r.k's guarantee always holds;
# wide's assumption holds and r.k's assumption fails, in m1 and in m2 (where
# a is -1, so m1's trace read in m2 would fail strict's assumption). The
# check's own output goes to a file: only the debugging lines are shown,
# without counterexample values.
set bmc_length 30
unset tesk_discrete_time
tesk_check_refinement -i debug_crosslevel.kyv -w -f xml_no_text -o hybrid.xml
tesk_debug_property
reset
set tesk_discrete_time
tesk_check_refinement -i debug_crosslevel.kyv -w -f xml_no_text -o discrete.xml
tesk_debug_property
quit
