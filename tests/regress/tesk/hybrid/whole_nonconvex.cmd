# Over the whole architecture (-w, with -j its leaf contracts) the
# refinement checks take the constraints over continuous values of every
# composite component as premises: the architecture's model binds a
# non-convex one (a disjunction, !=, a temporal one) at its discrete steps
# only. Each model says why its verdicts hold; each twin without the
# constraint fails low. The future model's twin is below's, asked with -j.
set bmc_length 20
set counter_examples 0
tesk_check_refinement -w -i whole_nonconvex_above.kyv
reset
tesk_check_refinement -w -i whole_nonconvex_above_free.kyv
reset
tesk_check_refinement -w -i whole_nonconvex_below.kyv
reset
tesk_check_refinement -w -i whole_nonconvex_below_async.kyv
reset
tesk_check_refinement -w -i whole_nonconvex_below_free.kyv
reset
tesk_check_refinement -w -j -i whole_nonconvex_neq.kyv
reset
tesk_check_refinement -w -j -i whole_nonconvex_neq_free.kyv
reset
tesk_check_refinement -w -j -i whole_nonconvex_future.kyv
reset
tesk_check_refinement -w -j -i whole_nonconvex_below_free.kyv
quit
