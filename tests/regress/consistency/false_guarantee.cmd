tesk_check_consistency -i false_guarantee.kyv
quit
