# z is zeno, but k-zeno cannot show it within the bound: the check must not
# end with a lasso whose time comes back to where it started.
hasdel_is_state_zeno -s z -t t -l 1
