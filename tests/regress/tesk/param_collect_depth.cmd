set on_failure_script_quits 1
# Mid (p in 1..2) has a subcomponent Low (q in 1..2); the system holds one
# Mid directly (a) and one inside Top (b.m). The enumeration takes the
# parameters of the system's subcomponents and of theirs: a.p, a.d.q and
# b.m.p, two values each, so 8 configurations whatever the order of the
# declarations; b.m.d.q, three levels down, stays a parameter. A Mid
# answered once with its own values only, or once with Low's as well, must
# not stand for the other: Top first left a.d.q out (4), Mid first took
# b.m.d.q in (16).
tesk_instantiate_automatically_arch -i param_collect_depth.kyv
reset
tesk_instantiate_automatically_arch -i param_collect_depth_mid.kyv
quit
