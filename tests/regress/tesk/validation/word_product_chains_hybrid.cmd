# The products of word_product_chains in hybrid time, where the inputs hold
# while time passes, checked by the default engine. Its IC3 once spent two
# minutes here: every query that needed a product to keep its value on such
# a step searched the bits of the product's circuit.
tesk_check_validation_prop -i word_product_chains.kyv -s
quit
