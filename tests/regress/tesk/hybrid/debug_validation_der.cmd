# The witness of a possibility meets its premise by construction. A trace
# holds no derivatives: the premise over der() gets no verdict on it, not
# "not satisfied", and its subformulas over values are each judged.
tesk_check_validation_prop -i debug_validation_der.kyv -f xml -o r.xml
tesk_debug_property -n 2
quit
