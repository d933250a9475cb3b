# Cores of formulas with negated parts under always, eventually, until and
# release: each core is the only minimal one, or the two of an or3/entn
# disjunction, and negated_check.kyv re-checks them (each part follows from
# its formula, each core is inconsistent, each proper subset is not).
tesk_check_validation_prop -i negated.kyv -u
reset
tesk_check_validation_prop -i negated_check.kyv
quit
