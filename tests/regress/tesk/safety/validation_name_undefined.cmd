# The commands come from the standard input (the .in file beside this one):
# a possibility whose contract names do not flatten under the old naming
# fails with the undefined name and frees what it built for the property,
# and the same check answers once the naming is back.
set tesk_old_smv_format 1
tesk_check_validation_prop -i validation_name_undefined.kyv -w -T possibility -r pass.GUARANTEE -p "TRUE"
