# Hybrid time, the BDD engine over elements of integer array ports: each
# element changes at discrete steps like a scalar port, so a predicate over
# one is not frozen. The verdicts are the default engine's.
set counter_examples 0
tesk_check_validation_prop -i bdd_array_elements.kyv -T consistency -r "later.ASSUMPTION,later.GUARANTEE" -a bdd
tesk_check_validation_prop -T consistency -r "step.ASSUMPTION,step.GUARANTEE" -a bdd
tesk_check_validation_prop -T consistency -r "out.ASSUMPTION,out.GUARANTEE" -a bdd
tesk_check_validation_prop -T possibility -r stays.ASSUMPTION -p "in the future (na[0] != 0)" -a bdd
tesk_check_validation_prop -T entailment -r stays.ASSUMPTION -p "always (na[0] = 0)" -a bdd
tesk_check_validation_prop -T entailment -r stays.ASSUMPTION -p "na[1] = 0" -a bdd
tesk_check_validation_prop -T consistency -r "later.ASSUMPTION,later.GUARANTEE"
tesk_check_validation_prop -T consistency -r "step.ASSUMPTION,step.GUARANTEE"
tesk_check_validation_prop -T consistency -r "out.ASSUMPTION,out.GUARANTEE"
tesk_check_validation_prop -T possibility -r stays.ASSUMPTION -p "in the future (na[0] != 0)"
tesk_check_validation_prop -T entailment -r stays.ASSUMPTION -p "always (na[0] = 0)"
tesk_check_validation_prop -T entailment -r stays.ASSUMPTION -p "na[1] = 0"
quit
