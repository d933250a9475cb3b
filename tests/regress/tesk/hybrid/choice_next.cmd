# "bare", "hidden", "moved" and "moved_below" are unsatisfiable in hybrid
# time, "current" and "twice" are not.
tesk_check_consistency -i choice_next.kyv
quit
