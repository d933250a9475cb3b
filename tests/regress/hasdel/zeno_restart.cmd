# z is zeno; the time is read in ways that do not keep a shifted loop a
# loop, so no lasso may close, and k-zeno cannot show it within the bound.
hasdel_is_state_zeno -s z -t t -l 1
