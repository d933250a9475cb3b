# A leaf whose implementation keeps its state in a module of its own, under
# an asynchronous parent: that module stutters with the leaf (the system
# written named the leaf's stutter variable without declaring it, and gave
# the module no frame condition). The leaf checks give each toggling leaf
# its contract; in the system a leaf may stutter, and then keeps its
# state, so "alternates" fails, while one leaf moves in every step, so
# "moving" holds (both by construction), in both formats.
set on_failure_script_quits 1
set counter_examples 0
tesk_check_composite_impl -i async_leaf_modules.kyv -m async_leaf_modules_map.txt -R
tesk_check_composite_impl -m async_leaf_modules_map.txt -M -s sys.smv -R
reset
set tesk_old_smv_format 1
tesk_check_composite_impl -i async_leaf_modules.kyv -m async_leaf_modules_old_map.txt -M -s sys.smv -R
quit
