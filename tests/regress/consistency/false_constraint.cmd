tesk_check_consistency -i false_constraint.kyv
quit
