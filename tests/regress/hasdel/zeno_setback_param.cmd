# z is zeno; t is set back to a parameter, not moved by it, so no lasso may
# close.
hasdel_is_state_zeno -s z -t t -l 1
