# Two relays answering within 2 time units answer within exactly 4
# together: the default engine proves the tight bound.
tesk_check_refinement -i relay_tight.kyv
quit
