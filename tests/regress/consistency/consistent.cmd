tesk_check_consistency -i consistent.kyv
quit
