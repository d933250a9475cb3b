tesk_check_consistency -i two_refined.kyv -j
quit
