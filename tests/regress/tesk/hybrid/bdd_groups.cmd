# The BDD engine in hybrid time on a consistency check that encodes the
# same variables again: the variable groups of the first encoding are
# reserved at their current levels, not at stale ones.
tesk_check_validation_prop -i bdd_groups.kyv -a bdd
quit
