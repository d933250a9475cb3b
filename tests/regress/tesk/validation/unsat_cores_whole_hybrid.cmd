# Hybrid time (the default): the cores of each context are found by the
# engine of the check over the hybrid architecture, never by the region of
# its discrete model, which has no flows. In twice.kyv the cores are those
# of discrete time. In whole_hybrid_cores.kyv the first tank's x is held
# at 0 by its connection, so "grows" alone has no run there; the second
# tank's x is free, and "grows" needs "still" or the negated "in the
# future (x != 0)" with it. push has a run in the second tank: no core.
# In step_cores.kyv the discrete model's core of zeno, {c1, c2}, has runs
# where steps let time pass; c3 alone lets no time pass. The engine
# shrinks one core from all the parts, {c4, c5} for both, and then finds
# its other one among the sets the first leaves: c3 alone has no run
# either. deep.kyv's property turns -w on by itself.
set bmc_length 30
set counter_examples 0
tesk_check_validation_prop -i twice.kyv -w -u
reset
set bmc_length 30
set counter_examples 0
tesk_check_validation_prop -i step_cores.kyv -w -u
reset
set bmc_length 30
set counter_examples 0
tesk_check_validation_prop -i deep.kyv -u
reset
set bmc_length 30
set counter_examples 0
tesk_check_validation_prop -i whole_hybrid_cores.kyv -w -u
# Each core checked again with exactly its members has no run in its
# context, and each without one of its members has one.
tesk_check_validation_prop -w -s -T consistency -c Tank -r grows.GUARANTEE
tesk_check_validation_prop -w -s -T consistency -c Tank -r grows.GUARANTEE,still.GUARANTEE
tesk_check_validation_prop -w -s -T consistency -c Tank -r still.GUARANTEE
tesk_check_validation_prop -w -s -T consistency -c Tank -r above.GUARANTEE
tesk_check_validation_prop -w -s -T entailment -c Tank -r grows.GUARANTEE -p "in the future (x != 0)"
tesk_check_validation_prop -w -s -T possibility -c Tank -r above.GUARANTEE -p "always (x = 0)"
tesk_check_validation_prop -w -s -T possibility -c Tank -r grows.GUARANTEE -p "always (x = 0)"
quit
