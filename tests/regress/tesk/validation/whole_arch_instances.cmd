# Each context of a property checked over the whole architecture is an
# element of its own in the result document, with the cores of its own
# verdict: the cores of m1 are not given to m2, and the next properties are
# not nested in the first one. The record reprinted keeps that shape.
set counter_examples 0
tesk_check_validation_prop -i whole_arch_instances.kyv -w -u -f xml_no_text -o -
tesk_check_validation_prop -w -f xml_no_text -o -
tesk_check_validation_prop -T consistency -r ALL -c ALL -w -f xml_no_text -o -
quit
