# Products of two free 8-bit inputs, verdicts by construction: bound fails
# (a = 0, c = 1), swapped holds as a * b = b * a and x >= 100 iff x > 99,
# parity holds as the low bit of a product is the product of the low bits.
# The BDD engine once ran for minutes on the first, for seconds on the second.
tesk_check_validation_prop -i word_products.kyv -a bdd -s
quit
