# An old-format leaf with a module of its own named like the leaf: the
# system implementation gave both modules the leaf's name, and the system
# written failed to read back ("module Relay is recursively defined"). The
# file's module now takes another name. o starts true and then follows
# req, so under always req system.c holds (by construction), as with the
# current-format twin.
set on_failure_script_quits 1
set counter_examples 0
set tesk_old_smv_format 1
!echo "Relay relay_namesake_old.smv" > namesake_map.txt
tesk_check_composite_impl -i relay.kyv -m namesake_map.txt -M -s sys.smv -R
reset
set tesk_old_smv_format 0
!echo "Relay relay_namesake_new.smv" > namesake_map.txt
tesk_check_composite_impl -i relay.kyv -m namesake_map.txt -M -s sys.smv -R
quit
