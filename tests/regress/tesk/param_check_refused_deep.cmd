# system (no parameter) > a (A, no parameter) > b (B, q in 1..3,
# c.n := q) > c (C, n in 2..3): a.b.q = 1 gives c a value C refuses, two
# levels below system, where it is no candidate of system's: it is named
# there and left out of system's regions, as a.q is one level down
# (param_check_refused_below). k holds (A's c gives always o for every q);
# k2 asks for always z, which nothing gives: it fails for every value
# left, a.b.q in 2..3. In param_check_refused_deep_own system's own N in
# 1..2 makes k2 fail for N = 2 only: the regions are N = 1 and N = 2, each
# without a.b.q = 1; the instances written for N = 1 and N = 2 (a.b.q = 2
# both) agree.
# The commands come on the standard input (param_check_refused_deep.in).
