# Eliminating an integer output leaves divisibility conditions on the input
# (congruences), which the engines must take back from the eliminated form.
# twice_int.smv refuses odd inputs, thrice_int.smv every constant input but 0,
# half_int.smv none.
set on_failure_script_quits 1
tesk_check_receptiveness -i divisible.kyv -I twice_int.smv -c system
tesk_check_receptiveness -I thrice_int.smv -c system
tesk_check_receptiveness -I half_int.smv -c system
quit
