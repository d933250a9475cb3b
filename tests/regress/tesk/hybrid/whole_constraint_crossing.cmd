# Without jumps x cannot pass 1 in t and g ("high" is not possible, "low"
# is entailed; g has no behaviour at all), reaches 1 but not past it in
# m.u ("high" not possible, "low" fails), and is free in f. With jumps
# "leap" is possible everywhere.
set bmc_length 30
set counter_examples 0
tesk_check_validation_prop -i whole_constraint_crossing.kyv -w -s
quit
