# In the old format the leaves' input variables become formal parameters:
# the values of their enumerations stay declared, so that the system
# implementation reads back. silent and soon hold, wrong fails.
set on_failure_script_quits 1
set counter_examples 0
set tesk_old_smv_format
tesk_check_composite_impl -i enum_values_old.kyv -m enum_values_old_map.txt -M -s sys.smv -R
quit
