set on_failure_script_quits 1
# Mid (p in 1..2) has a subcomponent Low (q in 1..2); the system holds one
# Mid directly (a) and one inside Top (b.m). The enumeration takes the
# parameters at every depth: a.p, a.d.q, b.m.p and b.m.d.q, two values
# each, so 16 configurations whatever the order of the declarations. A Mid
# answered once with its own values only must not stand for its whole
# collection, which has Low's q as well.
tesk_instantiate_automatically_arch -i param_collect_depth.kyv
reset
tesk_instantiate_automatically_arch -i param_collect_depth_mid.kyv
quit
