set on_failure_script_quits 1
# The assignments written beside each instance: the chosen values, then
# the given ones in the order the user wrote them.
tesk_instantiate_automatically_arch -i param_given_order.kyv -p "e = 2, c = 2, d = 1"
!cat instantiated_0.csv; echo; cat instantiated_3.csv; echo
quit
