# "bare", "hidden", "moved" and "moved_below" are unsatisfiable in hybrid
# time, "current" is not.
tesk_check_consistency -i choice_next.kyv
quit
