# The unsat cores' region search sifts the BDD variables of its own model;
# a BDD check after it builds its variable groups in the same manager, and
# every group must still find its place, above the variable sifting put on
# top as well. Every contract is consistent by itself.
tesk_check_validation_prop -i negated.kyv -u -T entailment -r ALL -p "always q"
tesk_check_consistency
quit
