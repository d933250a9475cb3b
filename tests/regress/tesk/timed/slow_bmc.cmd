# The time elapse entering the loop leaves state 1.6, passed once, at time
# 3 (the sum of the deltas before it): it shows that start time; only the
# elapses inside the loop, taken later on every pass, show "diverging".
tesk_check_refinement -i relay_slow.kyv -a bmc
quit
