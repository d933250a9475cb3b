# Two relays answering within 2 time units answer within 4 <= 5 together:
# the default engine proves it.
tesk_check_refinement -i relay.kyv
quit
