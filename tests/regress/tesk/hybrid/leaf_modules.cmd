# Leaves whose files have modules of one name with other bodies, and a
# module named like another leaf: in the system implementation each file's
# modules are its own. The leaves' checks give the reference (each leaf
# meets its contract by construction, so system.c holds); the system, in
# which one Half for both leaves would make a false or b true, and in which
# Lo's module Hi took the place of the leaf Hi, must agree, as written by
# -M and by tesk_print_system_implementation, in both formats.
set on_failure_script_quits 1
set counter_examples 0
tesk_check_composite_impl -i leaf_modules.kyv -m leaf_modules_map.txt -R
tesk_check_composite_impl -m leaf_modules_map.txt -M -s sys.zemo -R
tesk_print_system_implementation -m leaf_modules_map.txt -o printed.zemo
tesk_check_implementation -I printed.zemo -c system
reset
set tesk_old_smv_format 1
tesk_check_composite_impl -i leaf_modules.kyv -m leaf_modules_old_map.txt -R
tesk_check_composite_impl -m leaf_modules_old_map.txt -M -s sys.zemo -R
quit
