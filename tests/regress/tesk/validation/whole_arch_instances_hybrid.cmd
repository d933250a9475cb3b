# The same contexts in hybrid time, where the verdicts are those of
# discrete time: every context is an element of its own.
set counter_examples 0
tesk_check_validation_prop -i whole_arch_instances.kyv -w -f xml_no_text -o -
quit
