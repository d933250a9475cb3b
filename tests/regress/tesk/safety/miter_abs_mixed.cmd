# The modular abstraction of connections, a define and a contract whose
# terms read top inputs beside other ports, or ports alone, in the top
# component and in a composite below it. Each such value agrees where all
# the ports it reads agree (the inputs agree: both copies read them), and
# the written miter reads back. Its verdicts follow by hand: the relays t
# and u may fail (their contracts leave outp free), the word relays pass
# agreement on, so o and z agree exactly with t.outp, and p and n exactly
# where both relays agree: tracks, joins, negates and compares are refined;
# agrees is not.
_tesk_generate_miter -a mod_abs -i miter_abs_mixed.kyv -m miter_abs_mixed.map -o abs_mixed.kyv
!grep -e ":=" -e "G " abs_mixed.kyv
reset
go_tesk -i abs_mixed.kyv
tesk_check_refinement -s
quit
