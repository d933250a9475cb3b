tesk_check_consistency -i composite.kyv -j
quit
