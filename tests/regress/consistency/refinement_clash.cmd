tesk_check_consistency -i refinement_clash.kyv -j
quit
