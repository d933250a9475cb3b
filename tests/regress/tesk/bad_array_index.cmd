# A constant index outside an array port's range is refused where it is
# written, in the file it is in, when the specification is type-checked;
# every one is reported when the check keeps going.
set on_failure_script_quits 1
set tesk_type_checking_keep_going 1
tesk_check_syntax -i array_index_outside.kyv
echo not reached
quit
