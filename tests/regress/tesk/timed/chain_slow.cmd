# Two relays answering within 3 may take 6 > 5 together: the default
# engine finds a time-divergent lasso in which the answer to x comes later
# than 5 time units.
tesk_check_refinement -i relay_slow.kyv
quit
