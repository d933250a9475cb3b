# The same contexts in timed time, with the cores of each unsatisfiable
# context inside that context's element.
set counter_examples 0
tesk_check_validation_prop -i whole_arch_instances.kyv -w -u -f xml_no_text -o -
quit
