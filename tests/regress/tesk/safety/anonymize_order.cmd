# New names are numbered in the order they are written, left operand first,
# whatever order the compiler evaluates the arguments of a call in (the
# right operand and the assertion once came first in one build and not in
# another). The copy keeps the verdicts.
set counter_examples 0
tesk_write_anonymized_models -i anonymize_order.kyv -d anonymize_order.csv
!cat anonymize_order.csv anonymize_order_anonymous.kyv
tesk_check_validation_prop
reset
set counter_examples 0
tesk_check_validation_prop -i anonymize_order_anonymous.kyv
quit
