# "bare" and "hidden" are unsatisfiable in hybrid time, "current" is not.
tesk_check_consistency -i choice_next.kyv
quit
