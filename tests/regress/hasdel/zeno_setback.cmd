# z is zeno; t is set back to a constant, which leaves a loop taken again
# later where it was, so no lasso may close.
hasdel_is_state_zeno -s z -t t -l 1
