# A leaf's traces over the whole architecture are read in its instance
# there too, not in the leaf alone, which does not speak their names: every
# trace satisfies Wrap's guarantee (a premise of each question), the
# witness of poss has e always true, and the counterexample of ent fails
# its assertion.
tesk_check_validation_prop -i trace_leaf_arch.kyv -w -s
tesk_check_ltlspec_on_trace -P Wrap.k.GUARANTEE 1
tesk_check_ltlspec_on_trace -P Wrap.k.GUARANTEE 2
tesk_check_ltlspec_on_trace -P Wrap.k.GUARANTEE 3
tesk_check_ltlspec_on_trace -c Wrap -p "G e" 2
tesk_check_ltlspec_on_trace -c Wrap -p "G (e -> o)" 3
tesk_check_ltlspec_on_trace -P Wrap.poss 2
tesk_check_ltlspec_on_trace -P Wrap.ent 3
quit
