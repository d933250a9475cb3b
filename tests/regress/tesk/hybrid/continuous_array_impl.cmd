# An implementation over an array of continuous variables: its elements
# follow their flows.
set counter_examples 0
tesk_check_implementation -i continuous_array_impl.kyv -I continuous_array_impl.zemo -c system
quit
