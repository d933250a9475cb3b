# A declared property checked before is reported from its record, whichever
# engine is asked now: a later -a is said not to be applied, and reset makes
# the next check fresh. Bounded model checking leaves the entailment
# undecided, the BDD engine proves it, in either order. A question given by
# -T is checked afresh each time: the engines' verdicts do not depend on
# which ran before.
set counter_examples 0
tesk_check_validation_prop -i validation_recorded.kyv -a bmc
tesk_check_validation_prop -a bdd
tesk_check_validation_prop -P kept
reset
tesk_check_validation_prop -i validation_recorded.kyv -a bdd -P kept
tesk_check_validation_prop -a bmc
tesk_check_validation_prop -T consistency -r "later.ASSUMPTION,later.GUARANTEE" -a bdd
tesk_check_validation_prop -T consistency -r "later.ASSUMPTION,later.GUARANTEE" -a ic3
tesk_check_validation_prop -T consistency -r "later.ASSUMPTION,later.GUARANTEE" -a bdd
tesk_check_validation_prop -T entailment -r stays.ASSUMPTION -p "always (na[1] = 0)" -a bmc
tesk_check_validation_prop -T entailment -r stays.ASSUMPTION -p "always (na[1] = 0)" -a bdd
tesk_check_validation_prop -T entailment -r stays.ASSUMPTION -p "always (na[1] = 0)" -a bmc
quit
