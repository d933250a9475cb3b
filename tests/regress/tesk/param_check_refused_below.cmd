# system (no parameter) > a (B, q in 1..3, c.n := q) > c (C, n in 2..3):
# a.q = 1 gives c a value C refuses, so the check of system names it and
# keeps it out of its regions, as it does when system has a parameter of
# its own. a.c guarantees always o only for q = 2, and o is c's TRUE: k
# holds for a.q = 2 and fails for a.q = 3.
set counter_examples 0
tesk_check_param_refinement -i param_check_refused_below.kyv
quit
