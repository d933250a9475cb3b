# The commands come from the standard input (the .in file beside this one):
# a possibility over the whole architecture answers under the old naming,
# where the system is the module main itself, as it does under the current
# one, where it is the instance system_inst.
set tesk_old_smv_format 1
tesk_check_validation_prop -i validation_name_undefined.kyv -w -T possibility -r pass.GUARANTEE -p "TRUE"
