# The modular abstraction of values read at the top. A comparison of a top
# input with a constant (of an enumeration, or a number) reads as the
# agreement of what it reads, TRUE: the copies share the input (also
# through the define g); a port read at the next step agrees there
# (next(n), X n). A connection reads a define as the body written in its
# place: u.inp agrees where t.outp does, however the defines negate it or
# join the input; f, a name, stays. The written miter reads back. Its
# verdicts follow by hand: q is TRUE (values is refined); the relays pass agreement back, so
# n implies o (chain is refined), at every step (shifts is refined); t may
# fail (agrees is not).
_tesk_generate_miter -a mod_abs -i miter_abs_values.kyv -m miter_abs_values.map -o abs_values.kyv
!grep -e ":=" -e "G " abs_values.kyv
reset
go_tesk -i abs_values.kyv
tesk_check_refinement -s
quit
