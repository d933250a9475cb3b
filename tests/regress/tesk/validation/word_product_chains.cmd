# Products of free 8-bit inputs under a tableau, verdicts by construction:
# swapped holds as a * b = b * a; three and masked fail at b = 0, where
# both sides of each comparison are 0. The BDD engine once took two minutes
# on three and one on masked: the block that keeps the tableau variables
# below their anchor froze the order of every word bit while the product
# was built.
tesk_check_validation_prop -i word_product_chains.kyv -a bdd -s
quit
