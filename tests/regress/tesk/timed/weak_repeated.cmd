# The same failing check twice, with other checks of the model between the
# two: the counterexample must not depend on what ran before it (the same
# lasso both times, in the 32-bit build as well).
tesk_check_refinement -i single_weak.kyv
reset
tesk_check_refinement -i single.kyv
reset
tesk_check_refinement -i single.kyv -a bmc
reset
tesk_check_refinement -i single_weak.kyv
quit
