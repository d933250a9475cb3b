# -Q leaves the type check to the next command, which names the file and
# the lines of the formulas as the check of a full compilation does
# (bad_type_errors): the model's nodes keep them through normalisation.
set on_failure_script_quits 1
tesk_check_syntax -Q -i type_errors.kyv
tesk_check_refinement
echo not reached
quit
