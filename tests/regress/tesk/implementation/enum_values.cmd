# The system implementation written from these leaves reads back: the
# enumeration values that only the leaves' "main" modules and the inputs'
# types declared stay declared, and a number passed to an input is no
# constant of the module. silent and soon hold, wrong fails.
set on_failure_script_quits 1
set counter_examples 0
tesk_check_composite_impl -i enum_values.kyv -m enum_values_map.txt -M -s sys.smv -R
tesk_print_system_implementation -m enum_values_map.txt -o sys2.smv
!cmp sys.smv sys2.smv && echo same
quit
