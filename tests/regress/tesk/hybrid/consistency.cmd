# Hybrid time: a guarantee that contradicts itself has no witness.
tesk_check_consistency -i consistency.kyv
quit
