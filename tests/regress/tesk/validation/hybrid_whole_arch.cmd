# Hybrid time (the default) on the whole architecture gives the verdicts
# of discrete time: each property in every context of its component type
# (M as m and n), recorded and reported again by the second run; a
# property over a sub-subcomponent's port turns -w on by itself; one
# property with its counterexample in each context.
tesk_check_validation_prop -i twice.kyv -w -s
tesk_check_validation_prop -w -s
reset
tesk_check_validation_prop -i deep.kyv -s
reset
tesk_check_validation_prop -i twice.kyv -w -P stuck -c M
quit
