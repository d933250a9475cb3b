# G F s holds on every time-divergent path; G !s does not (k-liveness alone
# does not refute it: it stops at -l); k-zeno ignores the paths on which
# time stops, G !z of freeze.smv is in zeno_state.
check_ltlspec_kzeno -t t -P recurs
check_ltlspec_kzeno -t t -P never_s -l 3
check_ltlspec_kzeno -t t -p "G (x <= 1)"
check_ltlspec_kzeno -t t -p "F s" -n 0
check_ltlspec_kzeno -t y
check_ltlspec_kzeno -P recurs
check_ltlspec_kzeno -t t -P nothing
